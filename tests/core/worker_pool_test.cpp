#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tarvel {
namespace {

using TSubmitted = TWorkerPool::TSubmitted;

// A gate the jobs wait at until the test opens it.
class TGate {
public:
  void Wait() {
    std::unique_lock<std::mutex> hold(FLock);
    ++FWaiting;
    FChanged.notify_all();
    FChanged.wait(hold, [this] { return FOpen; });
  }
  void WaitForWaiting(int Count) {
    std::unique_lock<std::mutex> hold(FLock);
    ASSERT_TRUE(FChanged.wait_for(hold, std::chrono::seconds(10), [&] { return FWaiting >= Count; }));
  }
  void Open() {
    std::lock_guard<std::mutex> hold(FLock);
    FOpen = true;
    FChanged.notify_all();
  }

private:
  std::mutex FLock;
  std::condition_variable FChanged;
  int FWaiting = 0;
  bool FOpen = false;
};

// Submits Job, again while it is refused: a worker that has just started,
// or is finishing its last job, is not idle yet.
TSubmitted SubmitUntilTaken(TWorkerPool& Pool, const std::function<void()>& Job) {
  TSubmitted submitted = TSubmitted::Full;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do submitted = Pool.Submit(Job);
  while (submitted != TSubmitted::Queued && std::chrono::steady_clock::now() < until);
  return submitted;
}

TEST(core_WorkerPool, RunsEveryJobSubmittedFromManyThreads) {
  TWorkerPool pool(4, 100000);
  std::atomic<int> ran{0};
  std::vector<std::thread> submitters;
  for (int t = 0; t < 4; ++t)
    submitters.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) ASSERT_EQ(pool.Submit([&] { ++ran; }), TSubmitted::Queued);
    });
  for (std::thread& t : submitters) t.join();
  pool.Stop();  // runs what is still queued
  EXPECT_EQ(ran.load(), 20000);
}

TEST(core_WorkerPool, BusyWorkersAndAFullQueueRefuseOnceLoudly) {
  TWorkerPool pool(2, 1);
  TGate gate;
  std::atomic<int> ran{0};
  auto job = [&] {
    gate.Wait();
    ++ran;
  };
  EXPECT_EQ(SubmitUntilTaken(pool, job), TSubmitted::Queued);
  gate.WaitForWaiting(1);
  EXPECT_EQ(SubmitUntilTaken(pool, job), TSubmitted::Queued);
  gate.WaitForWaiting(2);  // both workers busy
  EXPECT_EQ(pool.Submit(job), TSubmitted::Queued);  // waits in the queue
  EXPECT_EQ(pool.Submit(job), TSubmitted::FullNow);
  EXPECT_EQ(pool.Submit(job), TSubmitted::Full);
  gate.Open();
  pool.Stop();
  EXPECT_EQ(ran.load(), 3);
  EXPECT_EQ(pool.Submit(job), TSubmitted::Stopped);
}

TEST(core_WorkerPool, IdleWorkersAreWokenForEachJobAndStopEndsThem) {
  TWorkerPool pool(3, 0);
  // With no queue, only an idle worker takes a job: each one is handed
  // over directly, round after round, and the workers go back to sleep
  // in between.
  for (int round = 0; round < 50; ++round) {
    std::atomic<int> ran{0};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(SubmitUntilTaken(pool, [&] { ++ran; }), TSubmitted::Queued);
    while (ran.load() < 3) std::this_thread::yield();
  }
  pool.Stop();
  EXPECT_EQ(pool.Submit([] {}), TSubmitted::Stopped);
}

// Waits until Done holds, at most ten seconds.
bool Eventually(const std::function<bool()>& Done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return Done();
}

TEST(core_WorkerPool, NoMoreJobsRunAtOnceThanTheLimitWhileTheyProgress) {
  TWorkerPool pool(8, 1000, 2, std::chrono::hours(1));
  std::atomic<int> running{0}, most{0}, ran{0};
  for (int i = 0; i < 300; ++i)
    ASSERT_EQ(pool.Submit([&] {
      int now = ++running;
      for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
      while (std::chrono::steady_clock::now() < until) {
      }
      --running;
      ++ran;
    }),
              TSubmitted::Queued);
  EXPECT_TRUE(Eventually([&] { return ran.load() == 300; }));  // Stop would run the rest at once
  EXPECT_LE(most.load(), 2);
  pool.Stop();
}

TEST(core_WorkerPool, JobsThatWaitDoNotHoldTheQueueBack) {
  for (bool marked : {true, false}) {
    // A marked wait frees its place at once; an unmarked one is noticed by
    // the watcher once nothing has moved for the stall time.
    TWorkerPool pool(4, 10, 1, marked ? std::chrono::steady_clock::duration(std::chrono::hours(1))
                                      : std::chrono::milliseconds(20));
    TGate gate;
    std::atomic<bool> second{false};
    ASSERT_EQ(pool.Submit([&] {
      if (marked) {
        TWorkerPool::TBlocking waiting;
        gate.Wait();
      } else {
        gate.Wait();
      }
    }),
              TSubmitted::Queued);
    gate.WaitForWaiting(1);
    ASSERT_EQ(pool.Submit([&] { second = true; }), TSubmitted::Queued);
    EXPECT_TRUE(Eventually([&] { return second.load(); })) << (marked ? "marked" : "unmarked");
    gate.Open();
    pool.Stop();
  }
}

// Outside a pool's worker a blocking mark changes nothing.
TEST(core_WorkerPool, ABlockingMarkOutsideTheWorkersIsHarmless) {
  TWorkerPool::TBlocking waiting;
  TWorkerPool pool(1, 1);
  std::atomic<bool> ran{false};
  ASSERT_EQ(pool.Submit([&] { ran = true; }), TSubmitted::Queued);
  EXPECT_TRUE(Eventually([&] { return ran.load(); }));
}

// A job run in place takes an idle worker's place: it runs on the caller,
// counts as the pool's, and keeps the pool at its size; a job queued
// meanwhile goes to the worker that stood aside, or is left for the
// caller when it says it comes back for it.
TEST(core_WorkerPool, AJobRunInPlaceTakesAnIdleWorkersPlace) {
  for (bool comeBack : {false, true}) {
    TWorkerPool pool(1, 10, 0, std::chrono::hours(1));
    ASSERT_TRUE(Eventually([&] { return pool.RunInPlace([] {}, [] { return false; }); }))
        << "the worker goes idle once started";
    std::thread::id ranOn;
    bool counted = false;
    std::atomic<bool> queuedRan{false};
    std::function<void()> queued = [&] { queuedRan = true; };
    ASSERT_TRUE(pool.RunInPlace(
        [&] {
          ranOn = std::this_thread::get_id();
          counted = pool.RunsHere();
          // The only worker stands aside: this one waits in the queue.
          EXPECT_EQ(pool.Submit(queued), TSubmitted::Queued);
          EXPECT_FALSE(pool.RunInPlace([] {}, [] { return false; })) << "no idle worker is left";
        },
        [&] { return comeBack; }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(counted);
    EXPECT_FALSE(pool.RunsHere());
    if (comeBack) {
      EXPECT_FALSE(queuedRan.load());
      EXPECT_TRUE(pool.HasQueued());
      EXPECT_TRUE(pool.RunQueuedInPlace([] { return true; }));
      EXPECT_TRUE(queuedRan.load());
      EXPECT_FALSE(pool.RunQueuedInPlace([] { return true; })) << "nothing is queued";
    } else {
      EXPECT_TRUE(Eventually([&] { return queuedRan.load(); })) << "the worker that stood aside runs it";
    }
    pool.Stop();
    EXPECT_FALSE(pool.RunInPlace([] {}, [] { return false; })) << "not after Stop";
  }
}

// An awake I/O thread takes a core: while both cores are taken, a job is
// queued rather than handed to a worker that would only take turns.
TEST(core_WorkerPool, AwakeIoThreadsCountAsRunning) {
  TWorkerPool pool(2, 10, 2, std::chrono::hours(1));
  ASSERT_TRUE(Eventually([&] { return pool.CoreFree(); }));
  pool.Awake(true);
  EXPECT_TRUE(pool.CoreFree());
  std::thread other([&] { pool.Awake(true); });
  other.join();
  EXPECT_FALSE(pool.CoreFree());
  std::atomic<bool> ran{false};
  ASSERT_EQ(pool.Submit([&] { ran = true; }), TSubmitted::Queued);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(ran.load()) << "queued while the cores are taken";
  pool.Awake(false);  // a core is free again: the queued job starts
  EXPECT_TRUE(Eventually([&] { return ran.load(); }));
  pool.Awake(false);
  pool.Stop();
}

}  // namespace
}  // namespace tarvel
