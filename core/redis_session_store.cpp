#include "core/redis_session_store.h"

#include "core/session_changes.h"
#include "core/session_store.h"

namespace tarvel {

namespace {

// Connections to Redis. Each is pipelined, so one would serve any number
// of requests at once; a few spread the work of reading the replies and
// waking their threads over as many reader threads (measured: four served
// the most requests a second, against one, two or eight).
constexpr size_t kConnections = 4;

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

std::vector<TRedisReply> TRedisSessionStore::Exchange(const std::vector<TRedisCommand>& Commands) {
  try {
    std::vector<TRedisReply> replies = FPool.Exchange(Commands);
    for (const TRedisReply& reply : replies) CheckReply(reply);
    return replies;
  } catch (const ERedisError& e) {
    throw ESessionsUnavailable("Sessions: Redis at " + FPool.Endpoint().Text() + " " + e.what());
  }
}

// A malformed id is answered without asking Redis; an id Redis does not
// hold (unknown, expired or forged) gets a fresh session and a new id.
TSessions::TLookup TRedisSessionStore::Acquire(std::string_view CookieId) {
  if (!IsSessionId(CookieId)) return Fresh();
  std::string key = Key(std::string(CookieId));
  std::vector<TRedisReply> replies = Exchange({{"HGETALL", key}, {"PEXPIRE", key, FTimeoutMs}});
  const std::vector<TRedisReply>& fields = replies[0].Elements;
  if (fields.empty()) return Fresh();
  TLookup found;
  found.Id = std::string(CookieId);
  for (size_t i = 0; i + 1 < fields.size(); i += 2) found.Loaded.Add(fields[i].Text + "=" + fields[i + 1].Text);
  found.Session = std::make_shared<TIdHTTPSession>();
  found.Session->Content().Assign(found.Loaded);
  return found;
}

TSessions::TKept TRedisSessionStore::Keep(const TLookup& Lookup) {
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
  Exchange(batch);
  return {Lookup.Created, false};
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
