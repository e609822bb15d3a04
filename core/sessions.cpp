#include "core/sessions.h"

#include "core/redis_session_store.h"
#include "core/server_config.h"
#include "core/session_store.h"

namespace tarvel {

std::unique_ptr<TSessions> MakeSessions(const TServerConfig& Config) {
  const TSessionStoreSettings& store = Config.SessionStore;
  if (store.Redis) return std::make_unique<TRedisSessionStore>(store.Server, store.Prefix, Config.SessionTimeout);
  return std::make_unique<TMemorySessionStore>(Config.SessionTimeout, Config.MaxSessions);
}

}  // namespace tarvel
