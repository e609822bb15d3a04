// Root classes of the runtime's object model.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "rtl/class_ref.h"

namespace tarvel {

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) {}
  TObject& operator=(const TObject&) { return *this; }
  virtual ~TObject();
  // The class's name as scripts and log texts show it.
  virtual std::string ClassName() const { return "TObject"; }

  // The reference of the object's class: its own class's, or that of the
  // nearest ancestor that declares one.
  static const TClassRef& ClassType();
  virtual const TClassRef& ClassInfo() const { return ClassType(); }
  bool InheritsFrom(const TClassRef& ancestor) const { return ClassInfo().InheritsFrom(&ancestor); }

  // The object layer's handle for this object, 0 while it has handed out
  // none. Set and cleared by the object layer only.
  int32_t ObjectHandle() const { return Handle_.load(std::memory_order_acquire); }
  void SetObjectHandle(int32_t handle) { Handle_.store(handle, std::memory_order_release); }

private:
  std::atomic<int32_t> Handle_{0};
};

// Told when an object that carries a handle is destroyed, so that the
// handle stops standing for it at once. Installed once by the object layer.
using TObjectDestroyedHook = void (*)(TObject* object, int32_t handle);
void SetObjectDestroyedHook(TObjectDestroyedHook hook);

// An object whose state can be copied from another of a compatible class.
class TPersistent : public TObject {
public:
  // Copies Source's state into this object; raises an Exception naming both
  // classes when they are not compatible.
  virtual void Assign(const TPersistent& Source);
  std::string ClassName() const override { return "TPersistent"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }
};

}  // namespace tarvel
