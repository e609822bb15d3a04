#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "core/session_store.h"

namespace tarvel {
namespace {

TEST(core_SessionStore, KnownIdsFindTheirSessionAndAnyOtherIdGetsAFreshOne) {
  TSessionStore store(60);
  TSessionStore::TLookup first = store.Acquire("");
  EXPECT_TRUE(first.Created);
  EXPECT_EQ(first.Id.size(), 32u);
  EXPECT_EQ(first.Id.find_first_not_of("0123456789abcdef"), std::string::npos) << first.Id;
  TSessionStore::TLookup again = store.Acquire(first.Id);
  EXPECT_FALSE(again.Created);
  EXPECT_EQ(again.Session, first.Session);
  for (const char* id : {"0123456789abcdef0123456789abcdef", "short", "../../etc/passwd",
                         "0123456789ABCDEF0123456789ABCDEF"}) {
    TSessionStore::TLookup other = store.Acquire(id);
    EXPECT_TRUE(other.Created) << id;
    EXPECT_NE(other.Id, id);
  }
}

TEST(core_SessionStore, IdsAreNotRepeated) {
  std::set<std::string> ids;
  for (int i = 0; i < 1000; ++i) ids.insert(NewSessionId());
  EXPECT_EQ(ids.size(), 1000u);
}

TEST(core_SessionStore, IdleSessionsExpireButStayWholeForTheirHolders) {
  TSessionStore store(1);
  TSessionStore::TLookup held = store.Acquire("");
  held.Session->WriteValue("a", "1");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  TSessionStore::TLookup later = store.Acquire(held.Id);
  EXPECT_TRUE(later.Created);
  EXPECT_EQ(held.Session->ReadValue("a"), "1");
  store.Acquire("");  // a sweep
  EXPECT_EQ(store.Count(), 2u) << "the expired session was dropped";
}

}  // namespace
}  // namespace tarvel
