#include "core/redis_session_store.h"

#include <algorithm>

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

std::vector<TRedisReply> TRedisSessionStore::Exchange(const TRedisBatch& Batch) {
  return Answered([&] { return FPool.Exchange(Batch); });
}

template <class T, class M>
TRedisPool::TThen TRedisSessionStore::Relay(TBatch Batch, M Made, std::function<void(TPending<T>)> Then) {
  return [this, Batch = std::move(Batch), Made = std::move(Made),
          Then = std::move(Then)](TRedisPool::TOutcome& Outcome) {
    if (!Outcome.Failed)
      return Then(TPending<T>::Of([&] { return Made(Answered([&] { return std::move(Outcome.Replies); })); }));
    Then(TPending<T>::Later([this, Batch, Made, Failed = Outcome]() {
      return Made(Answered([&] { return FPool.Retry(*Batch, Failed); }));
    }));
  };
}

// The expiry is renewed when the request ends, with the write-back or
// alone (Renew).
TRedisBatch TRedisSessionStore::LoadCommands(const std::string& Id) const {
  TRedisBatch batch;
  batch.Add({"HGETALL", Key(Id)});
  return batch;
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
  auto load = std::make_shared<const TRedisBatch>(LoadCommands(id));
  FPool.Start(*load, LoadRelay(id, load, std::move(Then)));
}

// A fresh session (for a malformed id) is left to AcquireThen: its id
// comes from the system's random source.
bool TRedisSessionStore::AcquireQueued(std::string_view CookieId,
                                       const std::function<void(TPending<TLookup>)>& Then) {
  if (!IsSessionId(CookieId)) return false;
  std::string id(CookieId);
  auto load = std::make_shared<const TRedisBatch>(LoadCommands(id));
  TRedisPool::TThen relay = LoadRelay(id, load, Then);
  return FPool.Queue(*load, relay);
}

TRedisPool::TThen TRedisSessionStore::LoadRelay(const std::string& Id, TBatch Load,
                                                std::function<void(TPending<TLookup>)> Then) {
  return Relay<TLookup>(std::move(Load), [Id](std::vector<TRedisReply> Replies) { return Loaded(Id, Replies); },
                        std::move(Then));
}

// Nothing when the request changed nothing.
TRedisBatch TRedisSessionStore::KeepCommands(const TLookup& Lookup) const {
  std::vector<TSessionChange> changes;
  {
    std::lock_guard<std::mutex> hold(Lookup.Session->ContentLock());
    changes = SessionChanges(Lookup.Loaded, Lookup.Session->Content());
  }
  TRedisBatch batch;
  if (changes.empty()) return batch;
  const std::string key = Key(Lookup.Id);
  const auto sets = static_cast<size_t>(
      std::count_if(changes.begin(), changes.end(), [](const TSessionChange& c) { return c.Value.has_value(); }));
  const size_t removes = changes.size() - sets;
  batch.Add({"MULTI"});
  if (sets > 0) {
    batch.Command(2 + 2 * sets).Word("HSET").Word(key);
    for (const TSessionChange& change : changes)
      if (change.Value) batch.Word(change.Key).Word(*change.Value);
  }
  if (removes > 0) {
    batch.Command(2 + removes).Word("HDEL").Word(key);
    for (const TSessionChange& change : changes)
      if (!change.Value) batch.Word(change.Key);
  }
  batch.Add({"PEXPIRE", key, FTimeoutMs}).Add({"EXEC"});
  return batch;
}

// The answer does not wait for it: a renewal that fails leaves the
// session as it was, only closer to its expiry.
void TRedisSessionStore::Renew(const TLookup& Lookup) {
  if (Lookup.Created) return;  // nothing was stored
  FPool.Start(TRedisBatch().Add({"PEXPIRE", Key(Lookup.Id), FTimeoutMs}), [](TRedisPool::TOutcome&) {});
}

TSessions::TKept TRedisSessionStore::Keep(const TLookup& Lookup) {
  const TRedisBatch batch = KeepCommands(Lookup);
  if (batch.Empty()) {
    Renew(Lookup);
    return {};
  }
  Exchange(batch);
  return {Lookup.Created, false};
}

void TRedisSessionStore::KeepThen(const TLookup& Lookup, std::function<void(TPending<TKept>)> Then) {
  std::shared_ptr<const TRedisBatch> batch;
  try {
    batch = std::make_shared<const TRedisBatch>(KeepCommands(Lookup));
  } catch (const std::exception& e) {
    return Then(TPending<TKept>::Failing<Exception>(e.what()));
  }
  if (batch->Empty()) {
    Renew(Lookup);
    return Then(TPending<TKept>::Now({}));
  }
  TKept kept{Lookup.Created, false};
  FPool.Start(*batch, Relay<TKept>(batch, [kept](std::vector<TRedisReply>) { return kept; }, std::move(Then)));
}

std::optional<size_t> TRedisSessionStore::Count() {
  size_t count = 0;
  std::string cursor = "0";
  try {
    do {
      std::vector<TRedisReply> replies =
          Exchange(TRedisBatch().Add({"SCAN", cursor, "MATCH", PrefixPattern(FPrefix), "COUNT", "1000"}));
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
