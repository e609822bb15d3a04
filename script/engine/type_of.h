// The type code of a value, and the hook through which the object bridge
// tells integers that stand for host objects and classes from plain ones.
#pragma once

#include <cstdint>

#include "script/engine/type_codes.h"
#include "script/engine/value.h"

namespace tarvel {

// Object and class handles come from one range that everyday integers do
// not reach (1,073,741,824 and up), so every other integer is a plain
// INTEGER whether or not a bridge is installed, and the hot paths ask the
// bridge only about integers in this range.
inline constexpr int32_t kHandleRangeFirst = 0x40000000;
inline constexpr bool InHandleRange(int32_t v) {
  return (static_cast<uint32_t>(v) & 0xC0000000u) == 0x40000000u;
}

// The engine whose code runs on this thread, for the length of a scope
// (compiling, running, a host call made for an engine). The bridge hands
// each handle to particular engines, and answers for the current one.
class TRunningScript {
public:
  explicit TRunningScript(const void* engine);
  ~TRunningScript();
  TRunningScript(const TRunningScript&) = delete;
  TRunningScript& operator=(const TRunningScript&) = delete;
  // Null outside any scope (host code).
  static const void* Current();

private:
  const void* Previous_;
};

// The three questions the object bridge answers about an integer. Until a
// bridge installs itself, each answers no and every integer is INTEGER.
class TObjectDetector {
public:
  virtual ~TObjectDetector();
  virtual bool IsRegisteredClass(int32_t handle) const = 0;
  virtual bool IsTrackedObject(int32_t handle) const = 0;
  virtual bool IsLiveObject(int32_t handle) const = 0;
};

// Installs the process-wide detector (nullptr removes it). The detector is
// not owned and must stay alive until it is removed; its questions may be
// asked from any thread.
void SetObjectDetector(const TObjectDetector* detector);
const TObjectDetector* ObjectDetector();

// CLASS for a registered class handle, OBJECT for a tracked object and,
// with objectDetection, for a live host object; INTEGER for other integers;
// FLOAT, STRING, BOOLEAN; ARRAY plus the element's code for an array; VOID
// for empty.
TTypeCode TypeOf(const TValue& v, bool objectDetection);

}  // namespace tarvel
