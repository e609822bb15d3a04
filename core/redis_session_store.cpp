#include "core/redis_session_store.h"

#include "core/session_changes.h"
#include "core/session_store.h"

namespace tarvel {

namespace {

// Connections to Redis. Each is pipelined, so one serves any number of
// requests at once; its reader thread only hands replies on, without
// waiting for anyone, and Redis takes more batches in one read from one
// connection than from several (measured: one served the most requests a
// second, against two or four, and cost Redis the least).
constexpr size_t kConnections = 1;

// Also looks into arrays: a command refused inside a transaction shows
// only in EXEC's answer.
void CheckReply(const TRedisReply& Reply) {
  if (Reply.Kind == TRedisReply::Error) throw ERedisError("refused a command: " + Reply.Text);
  for (const TRedisReply& element : Reply.Elements) CheckReply(element);
}

// SCAN's pattern matching only the keys that start with Prefix.
std::string PrefixPattern(const std::string& Prefix) {
  std::string pattern;
  for (char c : Prefix) {
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "*";
}

TSessions::TLookup Fresh() {
  TSessions::TLookup fresh;
  fresh.Session = std::make_shared<TIdHTTPSession>();
  fresh.Id = NewSessionId();
  fresh.Created = true;
  return fresh;
}

}  // namespace

TRedisSessionStore::TRedisSessionStore(const TRedisSettings& Settings, std::string Prefix, int32_t TimeoutSeconds)
    : FPool(Settings, kConnections),
      FPrefix(std::move(Prefix)),
      FTimeoutMs(std::to_string(int64_t{TimeoutSeconds} * 1000)) {}

template <class F>
std::vector<TRedisReply> TRedisSessionStore::Answered(F&& Exchange) const {
  try {
    std::vector<TRedisReply> replies = Exchange();
    for (const TRedisReply& reply : replies) CheckReply(reply);
    return replies;
  } catch (const ERedisError& e) {
    throw ESessionsUnavailable("Sessions: Redis at " + FPool.Endpoint().Text() + " " + e.what());
  }
}

std::vector<TRedisReply> TRedisSessionStore::Exchange(const std::vector<TRedisCommand>& Commands) {
  return Answered([&] { return FPool.Exchange(Commands); });
}

template <class T>
TRedisPool::TThen TRedisSessionStore::Relay(const std::vector<TRedisCommand>& Commands,
                                            std::function<T(std::vector<TRedisReply>)> Made,
                                            std::function<void(TPending<T>)> Then) {
  return [this, Commands, Made = std::move(Made), Then = std::move(Then)](TRedisPool::TOutcome& Outcome) {
    if (!Outcome.Failed)
      return Then(TPending<T>::Of([&] { return Made(Answered([&] { return std::move(Outcome.Replies); })); }));
    Then(TPending<T>::Later([this, Commands, Made, Failed = Outcome]() {
      return Made(Answered([&] { return FPool.Retry(Commands, Failed); }));
    }));
  };
}

std::vector<TRedisCommand> TRedisSessionStore::LoadCommands(const std::string& Id) const {
  std::string key = Key(Id);
  return {{"HGETALL", key}, {"PEXPIRE", key, FTimeoutMs}};
}

// An id Redis does not hold (unknown, expired or forged) gets a fresh
// session and a new id.
TSessions::TLookup TRedisSessionStore::Loaded(const std::string& Id, const std::vector<TRedisReply>& Replies) {
  const std::vector<TRedisReply>& fields = Replies[0].Elements;
  if (fields.empty()) return Fresh();
  TLookup found;
  found.Id = Id;
  for (size_t i = 0; i + 1 < fields.size(); i += 2) found.Loaded.Add(fields[i].Text + "=" + fields[i + 1].Text);
  found.Session = std::make_shared<TIdHTTPSession>();
  found.Session->Content().Assign(found.Loaded);
  return found;
}

// A malformed id is answered without asking Redis.
TSessions::TLookup TRedisSessionStore::Acquire(std::string_view CookieId) {
  if (!IsSessionId(CookieId)) return Fresh();
  std::string id(CookieId);
  return Loaded(id, Exchange(LoadCommands(id)));
}

void TRedisSessionStore::AcquireThen(std::string_view CookieId, std::function<void(TPending<TLookup>)> Then) {
  if (!IsSessionId(CookieId)) return Then(TPending<TLookup>::Of(Fresh));
  std::string id(CookieId);
  std::vector<TRedisCommand> load = LoadCommands(id);
  FPool.Start(load, LoadRelay(id, load, std::move(Then)));
}

// A fresh session (for a malformed id) is left to AcquireThen: its id
// comes from the system's random source.
bool TRedisSessionStore::AcquireQueued(std::string_view CookieId,
                                       const std::function<void(TPending<TLookup>)>& Then) {
  if (!IsSessionId(CookieId)) return false;
  std::string id(CookieId);
  std::vector<TRedisCommand> load = LoadCommands(id);
  TRedisPool::TThen relay = LoadRelay(id, load, Then);
  return FPool.Queue(load, relay);
}

TRedisPool::TThen TRedisSessionStore::LoadRelay(const std::string& Id, const std::vector<TRedisCommand>& Load,
                                                std::function<void(TPending<TLookup>)> Then) {
  return Relay<TLookup>(Load, [Id](std::vector<TRedisReply> Replies) { return Loaded(Id, Replies); }, std::move(Then));
}

// Nothing when the request changed nothing.
std::vector<TRedisCommand> TRedisSessionStore::KeepCommands(const TLookup& Lookup) const {
  std::vector<TSessionChange> changes;
  {
    std::lock_guard<std::mutex> hold(Lookup.Session->ContentLock());
    changes = SessionChanges(Lookup.Loaded, Lookup.Session->Content());
  }
  if (changes.empty()) return {};
  std::string key = Key(Lookup.Id);
  TRedisCommand set{"HSET", key}, remove{"HDEL", key};
  for (TSessionChange& change : changes) {
    if (change.Value) {
      set.push_back(std::move(change.Key));
      set.push_back(std::move(*change.Value));
    } else {
      remove.push_back(std::move(change.Key));
    }
  }
  std::vector<TRedisCommand> batch{{"MULTI"}};
  if (set.size() > 2) batch.push_back(std::move(set));
  if (remove.size() > 2) batch.push_back(std::move(remove));
  batch.push_back({"PEXPIRE", key, FTimeoutMs});
  batch.push_back({"EXEC"});
  return batch;
}

TSessions::TKept TRedisSessionStore::Keep(const TLookup& Lookup) {
  std::vector<TRedisCommand> batch = KeepCommands(Lookup);
  if (batch.empty()) return {};
  Exchange(batch);
  return {Lookup.Created, false};
}

void TRedisSessionStore::KeepThen(const TLookup& Lookup, std::function<void(TPending<TKept>)> Then) {
  std::vector<TRedisCommand> batch;
  try {
    batch = KeepCommands(Lookup);
  } catch (const std::exception& e) {
    return Then(TPending<TKept>::Failing<Exception>(e.what()));
  }
  if (batch.empty()) return Then(TPending<TKept>::Now({}));
  TKept kept{Lookup.Created, false};
  FPool.Start(batch, Relay<TKept>(batch, [kept](std::vector<TRedisReply>) { return kept; }, std::move(Then)));
}

std::optional<size_t> TRedisSessionStore::Count() {
  size_t count = 0;
  std::string cursor = "0";
  try {
    do {
      std::vector<TRedisReply> replies = Exchange({{"SCAN", cursor, "MATCH", PrefixPattern(FPrefix), "COUNT", "1000"}});
      const std::vector<TRedisReply>& page = replies[0].Elements;
      if (page.size() != 2) return std::nullopt;
      cursor = page[0].Text;
      count += page[1].Elements.size();
    } while (cursor != "0");
  } catch (const ESessionsUnavailable&) {
    return std::nullopt;
  }
  return count;
}

}  // namespace tarvel
