/*
 * Tells the object layer, through one process-wide hook, when an object that carries a handle
 * dies, and gives the root classes their references and a default Assign that only raises.
 */
#include "rtl/object.h"

#include "rtl/exception.h"

namespace tarvel {

namespace {
std::atomic<TObjectDestroyedHook> gDestroyedHook{nullptr};
}  // namespace

void SetObjectDestroyedHook(TObjectDestroyedHook hook) { gDestroyedHook.store(hook, std::memory_order_release); }

TObject::~TObject() {
  // Derived parts are already gone here, so the hook can use the pointer as an identity but not as
  // its former class.
  const int32_t handle = ObjectHandle();
  if (handle == 0) return;
  if (TObjectDestroyedHook hook = gDestroyedHook.load(std::memory_order_acquire)) hook(this, handle);
}

const TClassRef& TObject::ClassType() {
  static const TClassRef ref = TClassDecl<TObject>("TObject", nullptr);
  return ref;
}

void TPersistent::Assign(const TPersistent& Source) {
  throw Exception("Cannot assign a " + Source.ClassName() + " to a " + ClassName());
}

const TClassRef& TPersistent::ClassType() {
  static const TClassRef ref = TClassDecl<TPersistent>("TPersistent", &TObject::ClassType());
  return ref;
}

}  // namespace tarvel
