// The type code of a value, and the hook through which the object bridge
// tells integers that stand for host objects and classes from plain ones.
#pragma once

#include <cstdint>

#include "script/engine/type_codes.h"
#include "script/engine/value.h"

namespace tarvel {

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
