// Engines on several threads at once, each publishing, creating, tracking,
// releasing and binding through the one process-wide bridge. Built twice:
// in the address-sanitizer suite (leaks, double frees) and under
// ThreadSanitizer (races).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "script/libs/event_bindings.h"
#include "tests/script/libs/object_fixture.h"

namespace tarvel::testing {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 40;

// Each round creates three gadgets (one of them owned by another), binds
// an event, raises it, frees one itself and leaves two to the end of the
// run; every fifth round keeps a persistent gadget for the next round,
// which frees it.
const char* const kRound =
    "a := TGadget.Create(Page); b := TGadget.Create(a); c := TSubGadget.Create(Page);"
    "Count(a, 3); Caption(c, 'c'); OnChange(a, 'Caption(Sender, ''fired'' + Name(Sender))'); Name(a, 'A');"
    "Fire(a); Free(c); Send(Caption(a), Count(a), ComponentCount(Page));"
    "if ROUND mod 5 = 0 then CreatePersistent(TGadget, 'Kept' + IntToStr(ROUND), Page);"
    "if ROUND mod 5 = 1 then Free(FindComponent(Page, 'Kept' + IntToStr(ROUND - 1)));";

TEST(ObjectThreads, EnginesOnManyThreadsShareTheBridgeSafely) {
  // Registered once before counting (registering looks into a temporary
  // gadget for its collection's item class).
  { TObjectScript registered; }
  const int destroyedBefore = TGadget::Destroyed;
  const size_t trackedBefore = TObjectBridge::Instance().TrackedCount();
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &failures] {
      TObjectScript s;
      for (int round = 0; round < kRounds; ++round) {
        s.Engine->SetHostVariable("ROUND", TValue(round));
        const std::string got = s.Run(kRound);
        // The round after a persistent gadget was kept counts it too.
        const std::string expected = round % 5 == 1 ? "firedA32" : "firedA31";
        if (got != expected && failures[t].empty()) failures[t] = "round " + std::to_string(round) + ": " + got;
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
  // Three gadgets a round, plus a persistent one every fifth round.
  EXPECT_EQ(TGadget::Destroyed - destroyedBefore, kThreads * (kRounds * 3 + kRounds / 5));
  EXPECT_EQ(TObjectBridge::Instance().TrackedCount(), trackedBefore);
  EXPECT_EQ(BindingCount("OnChange"), 0u);
}

}  // namespace
}  // namespace tarvel::testing
