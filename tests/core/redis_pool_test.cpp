// The connections to Redis on their own, against a real redis-server that
// goes away and comes back.
#include <gtest/gtest.h>
#include <signal.h>

#include "core/redis_pool.h"
#include "tests/core/redis_server.h"

namespace tarvel::testing {
namespace {

TEST(core_RedisPool, ARestartedServerIsReconnectedAndAMissingOneIsAnErrorNotASignal) {
  // As a server runs: were SIGPIPE ignored here, a write to the closed
  // connection could not end the test.
  signal(SIGPIPE, SIG_DFL);
  TRedisServer redis;
  TRedisSettings settings;
  settings.Endpoint = ParseRedisEndpoint("unix:" + redis.Socket());
  TRedisPool pool(settings, 4);
  ASSERT_EQ(pool.Exchange({{"SET", "k", "1"}, {"GET", "k"}})[1].Text, "1");

  redis.Stop();
  redis.Start();
  EXPECT_EQ(pool.Exchange({{"PING"}})[0].Text, "PONG") << "the stale connection is replaced at once";

  redis.Stop();
  EXPECT_THROW(pool.Exchange({{"PING"}}), ERedisError);
  redis.Start();
  EXPECT_EQ(pool.Exchange({{"PING"}})[0].Text, "PONG");
}

}  // namespace
}  // namespace tarvel::testing
