// TypeOf for the hot paths of a run: every kind but an integer (and an
// array) has a fixed code, and an integer needs the object bridge's
// answers only when a bridge is installed.
//
#pragma once

#include "script/engine/type_of.h"
#include "script/engine/value.h"

namespace tarvel {

// bridged: whether an object bridge is installed (ObjectDetector()), which
// a run looks up once rather than for every value; even then only integers
// in the handle range need its answers.
inline TTypeCode QuickTypeOf(const TValue& v, bool objectDetection, bool bridged) {
  switch (v.Kind()) {
    case TValueKind::Integer:
      return bridged && InHandleRange(v.AsInteger()) ? TypeOf(v, objectDetection) : tcInteger;
    case TValueKind::Float: return tcFloat;
    case TValueKind::String: return tcString;
    case TValueKind::Boolean: return tcBoolean;
    case TValueKind::Empty: return tcVoid;
    case TValueKind::Array: break;
  }
  return TypeOf(v, objectDetection);
}

}  // namespace tarvel
