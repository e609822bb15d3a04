// The connections to Redis on their own, against a real redis-server that
// goes away and comes back.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/redis_pool.h"
#include "tests/core/redis_server.h"

namespace tarvel::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TRedisSettings SettingsFor(const TRedisServer& Redis) {
  // As a server runs: were SIGPIPE ignored here, a write to the closed
  // connection could not end the test.
  signal(SIGPIPE, SIG_DFL);
  TRedisSettings settings;
  settings.Endpoint = ParseRedisEndpoint("unix:" + Redis.Socket());
  return settings;
}

// The outcome of Commands given to Pool without waiting.
std::future<TRedisPool::TOutcome> Started(TRedisPool& Pool, const std::vector<TRedisCommand>& Commands) {
  auto outcome = std::make_shared<std::promise<TRedisPool::TOutcome>>();
  Pool.Start(Commands, [outcome](TRedisPool::TOutcome& Outcome) { outcome->set_value(Outcome); });
  return outcome->get_future();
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

// Many threads with their batches in flight on one connection at once:
// each must get exactly its own replies, and each transaction its own
// commands only. Every thread counts its own key, so a reply handed to the
// wrong batch, or a command of another batch let into a transaction,
// shows as a wrong count, a wrong echo or a transaction's answer of the
// wrong shape.
TEST(core_RedisPool, ManyThreadsInFlightOnOneConnectionGetExactlyTheirOwnReplies) {
  TRedisServer redis;
  TRedisPool pool(SettingsFor(redis), 1);
  constexpr int kThreads = 16, kRounds = 600;
  std::vector<std::string> wrong(kThreads);
  auto client = [&](int Number) {
    std::string key = "own" + std::to_string(Number);
    for (int round = 0; round < kRounds && wrong[Number].empty(); ++round) try {
        std::string text = key + "/" + std::to_string(round);
        bool right;
        if (round % 2 == 0) {
          std::vector<TRedisReply> replies = pool.Exchange(
              {{"MULTI"}, {"INCR", key}, {"INCR", "shared"}, {"GET", key}, {"EXEC"}, {"ECHO", text}});
          right = replies.size() == 6 && replies[4].Elements.size() == 3 &&
                  replies[4].Elements[0].Number == round + 1 &&
                  replies[4].Elements[2].Text == std::to_string(round + 1) && replies[5].Text == text;
        } else {
          std::vector<TRedisReply> replies = pool.Exchange({{"INCR", key}, {"ECHO", text}});
          right = replies.size() == 2 && replies[0].Number == round + 1 && replies[1].Text == text;
        }
        if (!right) wrong[Number] = "round " + std::to_string(round) + " got replies not its own";
      } catch (const ERedisError& e) {
        wrong[Number] = e.what();
      }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(client, i);
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(wrong[i], "") << "thread " << i;
  EXPECT_EQ(pool.Exchange({{"GET", "shared"}})[0].Text, std::to_string(kThreads * kRounds / 2));
}

// The batches in flight when the server goes must fail as soon as the
// connection ends, not when their timeout runs out; and once the server is
// back, every thread is served again.
TEST(core_RedisPool, AServerGoneMidRunFailsEveryBatchInFlightAtOnceAndServiceResumes) {
  TRedisServer redis;
  TRedisSettings settings = SettingsFor(redis);
  settings.Timeout = milliseconds(30000);
  TRedisPool pool(settings, 1);
  constexpr int kThreads = 16;
  std::atomic<int> answered{0};
  std::atomic<bool> stopping{false};
  std::vector<int> failed(kThreads, 0);
  auto client = [&](int Number) {
    // Each ends only on an error seen after the stop began.
    for (;;) try {
        pool.Exchange({{"INCR", "n"}, {"ECHO", std::string(512, 'x')}});
        ++answered;
      } catch (const ERedisError&) {
        ++failed[Number];
        if (stopping) return;
      }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(client, i);
  while (answered < 1000) std::this_thread::yield();
  stopping = true;
  steady_clock::time_point stopped = steady_clock::now();
  redis.Stop();
  for (std::thread& thread : threads) thread.join();
  EXPECT_LT(steady_clock::now() - stopped, milliseconds(5000)) << "a batch waited for its timeout";
  for (int i = 0; i < kThreads; ++i) EXPECT_GT(failed[i], 0) << "thread " << i;

  redis.Start();
  std::atomic<int> served{0};
  threads.clear();
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      std::string text = "back" + std::to_string(i);
      if (pool.Exchange({{"ECHO", text}})[0].Text == text) ++served;
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(served, kThreads);
}

// A server that stops answering (paused, not gone) fails the batches in
// flight after about the timeout, waited for or not, and the replies it
// still owes them must not be taken for the next batch's: that one gets
// its own. A second try comes too late then.
TEST(core_RedisPool, ALateReplyFailsItsBatchesAfterTheTimeoutAndIsNotTakenForAnother) {
  TRedisServer redis;
  TRedisSettings settings = SettingsFor(redis);
  settings.Timeout = milliseconds(300);
  TRedisPool pool(settings, 1);
  ASSERT_EQ(pool.Exchange({{"PING"}})[0].Text, "PONG");
  ASSERT_NE(redis.Cli("CLIENT PAUSE 1500 ALL").find("OK"), std::string::npos);
  // One batch nobody waits for: the reader fails it alike.
  std::future<TRedisPool::TOutcome> started = Started(pool, {{"PING"}});
  constexpr int kThreads = 6;
  std::vector<milliseconds> took(kThreads);
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      steady_clock::time_point began = steady_clock::now();
      try {
        pool.Exchange({{"PING"}});
      } catch (const ERedisError&) {
        ++failed;
      }
      took[i] = std::chrono::duration_cast<milliseconds>(steady_clock::now() - began);
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failed, kThreads);
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_GE(took[i], milliseconds(250)) << "thread " << i;
    EXPECT_LT(took[i], milliseconds(1200)) << "thread " << i << " waited for the pause to end";
  }
  ASSERT_EQ(started.wait_for(milliseconds(0)), std::future_status::ready);
  TRedisPool::TOutcome late = started.get();
  EXPECT_TRUE(late.Failed);
  EXPECT_NE(late.Why.find("timeout"), std::string::npos) << late.Why;
  try {
    pool.Retry({{"PING"}}, late);
    ADD_FAILURE() << "a second try ran after the first one's time";
  } catch (const ERedisError& e) {
    EXPECT_EQ(std::string(e.what()), late.Why);
  }
  redis.Cli("CLIENT UNPAUSE");  // answered once the pause is over
  EXPECT_EQ(pool.Exchange({{"ECHO", "after"}})[0].Text, "after");
}

// Batches given without waiting are called back, on the reader thread,
// each with exactly its own replies and in the order they were given.
TEST(core_RedisPool, BatchesStartedWithoutWaitingAreCalledBackWithTheirOwnRepliesInOrder) {
  TRedisServer redis;
  TRedisPool pool(SettingsFor(redis), 1);
  constexpr int kBatches = 2000;
  std::mutex lock;
  std::condition_variable allCame;
  std::vector<std::string> came;  // "<count> <echo>", in the order called back
  int elsewhere = 0;              // called back on another thread than this
  std::thread::id here = std::this_thread::get_id();
  for (int i = 0; i < kBatches; ++i)
    pool.Start({{"INCR", "n"}, {"ECHO", std::to_string(i)}}, [&](TRedisPool::TOutcome& Outcome) {
      std::lock_guard<std::mutex> hold(lock);
      came.push_back(Outcome.Failed || Outcome.Replies.size() != 2
                         ? "failed: " + Outcome.Why
                         : std::to_string(Outcome.Replies[0].Number) + " " + Outcome.Replies[1].Text);
      elsewhere += std::this_thread::get_id() != here;
      allCame.notify_all();
    });
  std::unique_lock<std::mutex> hold(lock);
  ASSERT_TRUE(allCame.wait_for(hold, std::chrono::seconds(20), [&] { return came.size() == kBatches; }))
      << came.size() << " of " << kBatches << " called back";
  for (int i = 0; i < kBatches; ++i) ASSERT_EQ(came[i], std::to_string(i + 1) + " " + std::to_string(i));
  EXPECT_EQ(elsewhere, kBatches);
}

// Queue never writes nor connects: it takes a batch only while another
// thread is sure to write it (here the reader, owed the replies of a
// batch in flight), and the batch is then answered like any other.
TEST(core_RedisPool, QueueTakesABatchOnlyWhenAnotherThreadWillWriteIt) {
  TRedisServer redis;
  TRedisPool pool(SettingsFor(redis), 1);
  auto outcome = std::make_shared<std::promise<TRedisPool::TOutcome>>();
  TRedisPool::TThen then = [outcome](TRedisPool::TOutcome& Outcome) { outcome->set_value(Outcome); };
  EXPECT_FALSE(pool.Queue({{"ECHO", "queued"}}, then)) << "no connection is open yet";
  ASSERT_EQ(pool.Exchange({{"PING"}}).at(0).Text, "PONG");
  EXPECT_FALSE(pool.Queue({{"ECHO", "queued"}}, then)) << "nothing is in flight: nobody would write it";
  ASSERT_TRUE(then) << "a refused batch leaves its callback to the caller";

  ASSERT_NE(redis.Cli("CLIENT PAUSE 300 ALL").find("OK"), std::string::npos);
  std::future<TRedisPool::TOutcome> first = Started(pool, {{"ECHO", "first"}});
  ASSERT_TRUE(pool.Queue({{"ECHO", "queued"}}, then));
  EXPECT_EQ(first.get().Replies.at(0).Text, "first");
  TRedisPool::TOutcome queued = outcome->get_future().get();
  ASSERT_FALSE(queued.Failed) << queued.Why;
  EXPECT_EQ(queued.Replies.at(0).Text, "queued");
}

// A batch nobody waits for, in flight when the server goes, fails at
// once; its second try runs on a new connection once the server is back.
TEST(core_RedisPool, AStartedBatchFailsWithItsServerAndItsSecondTryReconnects) {
  TRedisServer redis;
  TRedisSettings settings = SettingsFor(redis);
  settings.Timeout = milliseconds(30000);
  TRedisPool pool(settings, 1);
  ASSERT_EQ(Started(pool, {{"PING"}}).get().Replies.at(0).Text, "PONG");
  ASSERT_NE(redis.Cli("CLIENT PAUSE 20000 ALL").find("OK"), std::string::npos);
  std::future<TRedisPool::TOutcome> inFlight = Started(pool, {{"ECHO", "again"}});
  redis.Stop();
  ASSERT_EQ(inFlight.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "it waited for its timeout";
  TRedisPool::TOutcome gone = inFlight.get();
  ASSERT_TRUE(gone.Failed);
  redis.Start();
  EXPECT_EQ(pool.Retry({{"ECHO", "again"}}, gone).at(0).Text, "again");
  EXPECT_EQ(Started(pool, {{"ECHO", "later"}}).get().Replies.at(0).Text, "later");
}

// The password goes with every new connection, and a refused one is an
// error that does not repeat it.
TEST(core_RedisPool, APasswordIsSentOnConnectAndNeverRepeatedInAnError) {
  TRedisServer redis("s3cret-word");
  TRedisSettings settings = SettingsFor(redis);
  settings.Password = "s3cret-word";
  TRedisPool pool(settings, 1);
  EXPECT_EQ(pool.Exchange({{"SET", "k", "v"}, {"GET", "k"}})[1].Text, "v");
  redis.Stop();
  redis.Start();
  EXPECT_EQ(pool.Exchange({{"GET", "k"}})[0].Kind, TRedisReply::Nil) << "the new connection is authenticated";

  settings.Password = "wrong-word";
  TRedisPool refused(settings, 1);
  try {
    refused.Exchange({{"PING"}});
    ADD_FAILURE() << "a wrong password was accepted";
  } catch (const ERedisError& e) {
    EXPECT_EQ(std::string(e.what()).find("wrong-word"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("authentication"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tarvel::testing
