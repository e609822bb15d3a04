/*
 * Tests the in-memory session store and the id generator, with no server running. In the store
 * tests, Acquire finds a session by its id or makes a fresh one, the test may write to it, and
 * Keep decides whether the store holds it and whether a cookie is to be sent. Each of these tests
 * builds its own store from a timeout and a session limit, so no sessions carry over.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "core/session_store.h"

namespace tarvel {
namespace {

TEST(core_SessionStore, KnownIdsFindTheirSessionAndAnyOtherIdGetsAFreshOne) {
  TMemorySessionStore store(60, 1000);
  TSessions::TLookup first = store.Acquire("");
  EXPECT_TRUE(first.Created);
  EXPECT_EQ(first.Id.size(), 32u);
  EXPECT_EQ(first.Id.find_first_not_of("0123456789abcdef"), std::string::npos) << first.Id;
  first.Session->WriteValue("a", "1");
  store.Keep(first);
  TSessions::TLookup again = store.Acquire(first.Id);
  EXPECT_FALSE(again.Created);
  EXPECT_EQ(again.Session, first.Session);
  // The first id is well formed but was never issued; the others have the wrong length, characters
  // or case. Each must lead to a new id, so a client can't choose its own.
  for (const char* id : {"0123456789abcdef0123456789abcdef", "short", "../../etc/passwd",
                         "0123456789ABCDEF0123456789ABCDEF"}) {
    TSessions::TLookup other = store.Acquire(id);
    EXPECT_TRUE(other.Created) << id;
    EXPECT_NE(other.Id, id);
  }
}

// Ids are made from random bytes fetched ahead, a buffer per thread: no
// two threads, and no two refills, may hand out the same bytes.
TEST(core_SessionStore, IdsAreNotRepeatedOnAnyThread) {
  constexpr int kThreads = 4, kEach = 1000;
  std::vector<std::vector<std::string>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&made, t] {
      for (int i = 0; i < kEach; ++i) made[t].push_back(NewSessionId());
    });
  for (std::thread& thread : threads) thread.join();
  std::set<std::string> ids;
  for (const auto& some : made)
    for (const std::string& id : some) {
      EXPECT_TRUE(IsSessionId(id)) << id;
      ids.insert(id);
    }
  // The set drops duplicates: 4 * 1000 ids must leave 4000 entries, and a single repeat would
  // leave 3999.
  EXPECT_EQ(ids.size(), size_t{kThreads * kEach});
}

// A forked child must not hand out the bytes its parent fetched ahead:
// the parent's next id would be the child's.
TEST(core_SessionStore, AForkedProcessMakesIdsOfItsOwn) {
  NewSessionId();  // the buffer holds bytes for more ids now
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string id = NewSessionId();
    // _exit ends the child at once, so it never goes on to the remaining tests or runs the
    // parent's exit handlers. Its status tells whether the whole id was written.
    _exit(write(fds[1], id.data(), id.size()) == ssize_t(id.size()) ? 0 : 1);
  }
  // With the parent's write end closed, a child that dies before writing gives read an end of file
  // instead of blocking it forever.
  close(fds[1]);
  std::string childId(32, '\0');
  ASSERT_EQ(read(fds[0], childId.data(), childId.size()), 32);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(IsSessionId(childId)) << childId;
  EXPECT_NE(NewSessionId(), childId);
}

TEST(core_SessionStore, IdleSessionsExpireButStayWholeForTheirHolders) {
  TMemorySessionStore store(1, 1000);
  TSessions::TLookup held = store.Acquire("");
  held.Session->WriteValue("a", "1");
  store.Keep(held);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  TSessions::TLookup later = store.Acquire(held.Id);
  EXPECT_TRUE(later.Created);
  // The lookup still holds the expired session, so its values stay readable after the store has
  // stopped finding it.
  EXPECT_EQ(held.Session->ReadValue("a"), "1");
  later.Session->WriteValue("b", "2");
  store.Keep(later);
  EXPECT_EQ(store.Count(), 1u) << "the expired session was dropped";
}

TEST(core_SessionStore, AFreshSessionIsKeptOnlyOnceWrittenTo) {
  TMemorySessionStore store(60, 1000);
  TSessions::TLookup unused = store.Acquire("");
  EXPECT_FALSE(store.Keep(unused).SendCookie);
  TSessions::TLookup emptied = store.Acquire("");
  emptied.Session->WriteValue("a", "1");
  // An empty value undoes the write: Keep then treats this session like one never written to.
  emptied.Session->WriteValue("a", "");
  EXPECT_FALSE(store.Keep(emptied).SendCookie);
  EXPECT_EQ(store.Count(), 0u);
  EXPECT_TRUE(store.Acquire(unused.Id).Created);
  TSessions::TLookup used = store.Acquire("");
  used.Session->WriteValue("a", "1");
  EXPECT_TRUE(store.Keep(used).SendCookie);
  TSessions::TLookup again = store.Acquire(used.Id);
  EXPECT_FALSE(again.Created);
  EXPECT_FALSE(store.Keep(again).SendCookie) << "a known session's cookie is not sent again";
  EXPECT_EQ(store.Count(), 1u);
}

TEST(core_SessionStore, PastTheLimitTheLeastRecentlyUsedGoFirst) {
  TMemorySessionStore store(60, 2);
  auto keepNew = [&] {
    TSessions::TLookup fresh = store.Acquire("");
    fresh.Session->WriteValue("a", "1");
    return std::make_pair(fresh.Id, store.Keep(fresh).EvictionStarted);
  };
  auto [a, evictedA] = keepNew();
  auto [b, evictedB] = keepNew();
  EXPECT_FALSE(evictedA || evictedB);
  store.Acquire(a);  // a is now used more recently than b
  // With a limit of 2, c pushes out b rather than a, then d pushes out a, which leaves c and d.
  auto [c, evictedC] = keepNew();
  EXPECT_TRUE(evictedC) << "the first eviction is reported";
  auto [d, evictedD] = keepNew();
  EXPECT_FALSE(evictedD) << "once, not for every eviction";
  EXPECT_EQ(store.Count(), 2u);
  // Acquire stores nothing for an unknown id until Keep is called, so these two checks can't push
  // out c or d before they are looked up.
  EXPECT_TRUE(store.Acquire(b).Created);
  EXPECT_TRUE(store.Acquire(a).Created);
  EXPECT_FALSE(store.Acquire(c).Created);
  EXPECT_FALSE(store.Acquire(d).Created);
}

}  // namespace
}  // namespace tarvel
