// The timed wait of the futex flag: a post is never lost, whether it comes
// before the wait, during it, or after a wait that gave up.
#include "core/wake_flag.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tarvel::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST(core_WakeFlag, ATimedWaitGivesUpAtItsDeadlineAndKeepsALaterPost) {
  TWakeFlag flag;
  steady_clock::time_point began = steady_clock::now();
  EXPECT_FALSE(flag.WaitUntil(began + milliseconds(50)));
  EXPECT_GE(steady_clock::now() - began, milliseconds(50));

  flag.Post();
  EXPECT_TRUE(flag.WaitUntil(steady_clock::now() + milliseconds(5000))) << "posted before the wait";
  EXPECT_FALSE(flag.WaitUntil(steady_clock::now())) << "a post is taken once";

  std::thread poster([&] {
    std::this_thread::sleep_for(milliseconds(20));
    flag.Post();
  });
  EXPECT_TRUE(flag.WaitUntil(steady_clock::now() + milliseconds(5000))) << "posted while it slept";
  poster.join();

  EXPECT_FALSE(flag.WaitUntil(steady_clock::now() + milliseconds(10)));
  flag.Post();
  flag.Wait();  // returns: the post after a wait that gave up is kept
}

}  // namespace
}  // namespace tarvel::testing
