/*
 * Builds the callback forms of Acquire and Keep on the blocking ones, and chooses the store the
 * configuration names.
 */
#include "core/sessions.h"

#include "core/redis_session_store.h"
#include "core/server_config.h"
#include "core/session_store.h"

namespace tarvel {

// A store in memory has its answer at once.
void TSessions::AcquireThen(std::string_view CookieId, std::function<void(TPending<TLookup>)> Then) {
  // Acquire runs on the calling thread before Then is called. What it throws is held in the
  // pending and raised by Take.
  Then(TPending<TLookup>::Of([&] { return Acquire(CookieId); }));
}

void TSessions::KeepThen(const TLookup& Lookup, std::function<void(TPending<TKept>)> Then) {
  Then(TPending<TKept>::Of([&] { return Keep(Lookup); }));
}

std::unique_ptr<TSessions> MakeSessions(const TServerConfig& Config) {
  const TSessionStoreSettings& store = Config.SessionStore;
  if (store.Redis) return std::make_unique<TRedisSessionStore>(store.Server, store.Prefix, Config.SessionTimeout);
  return std::make_unique<TMemorySessionStore>(Config.SessionTimeout, Config.MaxSessions);
}

}  // namespace tarvel
