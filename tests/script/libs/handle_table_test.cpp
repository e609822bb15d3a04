// The handle table read without a lock while its owner changes it. Built
// into the address-sanitizer suite and under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "rtl/class_ref.h"
#include "rtl/object.h"
#include "script/libs/handle_table.h"

namespace tarvel::testing {
namespace {

using TCheck = THandleTable::TEngineCheck;

// Stand-ins for engines: only their addresses are compared.
const int kEngines[7] = {};

TEST(HandleTable, AnObjectHandedToManyEnginesIsAskedAboutUnderTheLockPastItsOwnPlaces) {
  THandleTable table;
  TObject object;
  const int32_t handle = table.AddObject(&object);
  EXPECT_EQ(table.Live(handle, &kEngines[0]).HandedTo, TCheck::No);
  for (int e = 0; e < 6; ++e) table.HandTo(handle, &kEngines[e]);
  for (int e = 0; e < 6; ++e) {
    const THandleTable::TLive live = table.Live(handle, &kEngines[e]);
    EXPECT_EQ(live.Object, &object);
    EXPECT_NE(live.HandedTo, TCheck::No) << "engine " << e;
    EXPECT_TRUE(table.HandedToLocked(handle, &kEngines[e])) << "engine " << e;
  }
  // An engine never handed it: the slot cannot tell alone, the full list can.
  EXPECT_EQ(table.Live(handle, &kEngines[6]).HandedTo, TCheck::Ask);
  EXPECT_FALSE(table.HandedToLocked(handle, &kEngines[6]));
  // A forgotten engine loses its place, which the next engine takes.
  table.ForgetEngine(&kEngines[1]);
  EXPECT_FALSE(table.HandedToLocked(handle, &kEngines[1]));
  table.HandTo(handle, &kEngines[6]);
  EXPECT_EQ(table.Live(handle, &kEngines[6]).HandedTo, TCheck::Yes);
  // Host code (no engine) may use every handle.
  EXPECT_EQ(table.Live(handle, nullptr).HandedTo, TCheck::Yes);
}

TEST(HandleTable, MarksAndRemovalAreSeenByReaders) {
  THandleTable table;
  TObject object;
  const int32_t objectHandle = table.AddObject(&object);
  const int32_t classHandle = table.AddClass(&TObject::ClassType());
  EXPECT_EQ(table.Class(classHandle), &TObject::ClassType());
  EXPECT_EQ(table.RegisteredClass(classHandle), nullptr);
  table.SetRegistered(classHandle, true);
  EXPECT_EQ(table.RegisteredClass(classHandle), &TObject::ClassType());
  EXPECT_EQ(table.Object(classHandle), nullptr);
  EXPECT_FALSE(table.Live(objectHandle, nullptr).Tracked);
  table.SetTracked(objectHandle, true);
  EXPECT_TRUE(table.Live(objectHandle, nullptr).Tracked);
  table.Remove(objectHandle);
  EXPECT_EQ(table.Object(objectHandle), nullptr);
  EXPECT_EQ(table.Live(objectHandle, nullptr).Object, nullptr);
}

// One thread adds and removes objects under a lock, as the bridge does,
// reusing slots again and again; readers ask without the lock about every
// handle ever made. An answer names the handle's own object or nothing:
// never the object of a later handle in the same slot.
TEST(HandleTable, ReadersWithoutTheLockNeverSeeAnotherHandlesObject) {
  constexpr int kObjects = 64;
  constexpr int kRounds = 20000;
  THandleTable table;
  std::mutex lock;
  std::vector<TObject> objects(kObjects);
  // The handle last made for each object, and which object each handle had.
  std::vector<std::atomic<int32_t>> handles(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    std::lock_guard hold(lock);
    handles[i] = table.AddObject(&objects[i]);
  }
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r)
    readers.emplace_back([&] {
      while (!done.load()) {
        for (int i = 0; i < kObjects; ++i) {
          const int32_t handle = handles[i].load();
          TObject* seen = table.Live(handle, nullptr).Object;
          if (seen && seen != &objects[i]) wrong.fetch_add(1);
        }
      }
    });
  for (int round = 0; round < kRounds; ++round) {
    const int i = round % kObjects;
    std::lock_guard hold(lock);
    table.Remove(handles[i].load());
    // Another object takes the slot first now and then, once the free list
    // is long enough to hand out old slots.
    handles[i] = table.AddObject(&objects[i]);
  }
  done = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace tarvel::testing
