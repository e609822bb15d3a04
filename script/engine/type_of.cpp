/*
 * Classifies values by their kind; only an integer in the handle range needs the installed
 * detector, a process-wide pointer, to tell a handle from a number. The running engine is kept per
 * thread, for a detector to read through TRunningScript::Current.
 */
#include "script/engine/type_of.h"

#include <atomic>

namespace tarvel {

namespace {
std::atomic<const TObjectDetector*> gDetector{nullptr};

// Static TLS: read on every classification of a handle, and never a
// dynamic block for a library loaded at run time.
[[gnu::tls_model("initial-exec")]] thread_local const void* tCurrentScript = nullptr;

TTypeCode IntegerType(int32_t v, bool objectDetection) {
  if (!InHandleRange(v)) return tcInteger;
  const TObjectDetector* d = gDetector.load(std::memory_order_acquire);
  if (!d) return tcInteger;
  // The first yes wins, so a registered class is never reported as an object. IsLiveObject is
  // asked last, and only with objectDetection.
  if (d->IsRegisteredClass(v)) return tcClass;
  if (d->IsTrackedObject(v)) return tcObject;
  if (objectDetection && d->IsLiveObject(v)) return tcObject;
  return tcInteger;
}
}  // namespace

// Saving the previous engine lets scopes nest; they must end in reverse order on the thread that
// opened them.
TRunningScript::TRunningScript(const void* engine) : Previous_(tCurrentScript) { tCurrentScript = engine; }

TRunningScript::~TRunningScript() { tCurrentScript = Previous_; }

const void* TRunningScript::Current() { return tCurrentScript; }

TObjectDetector::~TObjectDetector() = default;

void SetObjectDetector(const TObjectDetector* detector) { gDetector.store(detector, std::memory_order_release); }

const TObjectDetector* ObjectDetector() { return gDetector.load(std::memory_order_acquire); }

TTypeCode TypeOf(const TValue& v, bool objectDetection) {
  switch (v.Kind()) {
    case TValueKind::Integer: return IntegerType(v.AsInteger(), objectDetection);
    case TValueKind::Float: return tcFloat;
    case TValueKind::String: return tcString;
    case TValueKind::Boolean: return tcBoolean;
    case TValueKind::Array: return tcArray | v.AsArray().ElementType();
    case TValueKind::Empty: break;
  }
  return tcVoid;
}

}  // namespace tarvel
