// The connections to Redis on their own, against a real redis-server that
// goes away and comes back.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/redis_pool.h"
#include "tests/core/redis_server.h"

namespace tarvel::testing {
namespace {

TRedisSettings SettingsFor(const TRedisServer& Redis) {
  // As a server runs: were SIGPIPE ignored here, a write to the closed
  // connection could not end the test.
  signal(SIGPIPE, SIG_DFL);
  TRedisSettings settings;
  settings.Endpoint = ParseRedisEndpoint("unix:" + Redis.Socket());
  return settings;
}

TEST(core_RedisPool, ARestartedServerIsReconnectedAndAMissingOneIsAnErrorNotASignal) {
  TRedisServer redis;
  TRedisPool pool(SettingsFor(redis), 1);
  ASSERT_EQ(pool.Exchange({{"SET", "k", "1"}, {"GET", "k"}})[1].Text, "1");

  redis.Stop();
  redis.Start();
  EXPECT_EQ(pool.Exchange({{"PING"}})[0].Text, "PONG") << "the stale connection is replaced at once";

  redis.Stop();
  EXPECT_THROW(pool.Exchange({{"PING"}}), ERedisError);
  redis.Start();
  EXPECT_EQ(pool.Exchange({{"PING"}})[0].Text, "PONG");
}

// Batches of threads running at once share round trips: each must still
// get exactly its own replies, and a server that goes away mid-run must
// fail the batches in flight rather than leave a thread waiting.
TEST(core_RedisPool, BatchesSentTogetherGetTheirOwnRepliesAndFailTogether) {
  TRedisServer redis;
  TRedisPool pool(SettingsFor(redis), 1);
  constexpr int kThreads = 12, kRounds = 300;
  std::atomic<int> wrong{0};
  auto client = [&](int Number) {
    std::string key = "k" + std::to_string(Number);
    for (int round = 0; round < kRounds; ++round) {
      std::string value = std::to_string(Number * 100000 + round);
      std::vector<TRedisReply> replies =
          pool.Exchange({{"MULTI"}, {"SET", key, value}, {"GET", key}, {"EXEC"}, {"GET", key}});
      if (replies.size() != 5 || replies[3].Elements.size() != 2 || replies[3].Elements[1].Text != value ||
          replies[4].Text != value)
        ++wrong;
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(client, i);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);

  std::atomic<int> failed{0}, answered{0};
  std::atomic<bool> stopped{false};
  threads.clear();
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&] {
      while (!stopped || failed == 0) try {
          pool.Exchange({{"PING"}});
          ++answered;
        } catch (const ERedisError&) {
          ++failed;
          if (stopped) return;
        }
    });
  while (answered < 200) std::this_thread::yield();
  redis.Stop();
  stopped = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_GT(failed, 0);
  redis.Start();
  EXPECT_EQ(pool.Exchange({{"PING"}})[0].Text, "PONG");
}

}  // namespace
}  // namespace tarvel::testing
