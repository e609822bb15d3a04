// The table behind object and class handles.
//
// Script integers are 32 bits wide and host objects live at 64-bit
// addresses, so a script never sees an address: it sees a handle, an index
// into this table. Handles lie in the engine's handle range; each carries
// the generation of its slot, and a freed slot goes to the back of the free
// list, so a handle of a destroyed object does not come back for another
// object soon. Each object handle also records the engines it was handed
// to: another engine (another request's page) sees a plain integer.
//
// Not thread-safe: the object bridge guards it with its lock.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace tarvel {

class TObject;
struct TClassRef;

class THandleTable {
public:
  // Slot and generation bits below the range's top bits.
  static constexpr int kSlotBits = 20;
  static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
  static constexpr uint32_t kGenerationMask = (1u << (30 - kSlotBits)) - 1;

  // A new handle for a host object, known to no engine yet.
  int32_t AddObject(TObject* object);
  // A handle that every engine may use (classes, exposed constants).
  int32_t AddClass(const TClassRef* cls);
  // Forgets the handle; its slot is reused last.
  void Remove(int32_t handle);

  // The object or class a handle stands for, or null.
  TObject* Object(int32_t handle) const;
  const TClassRef* Class(int32_t handle) const;

  // Lets engine use an object handle; a public handle serves every engine.
  void HandTo(int32_t handle, const void* engine);
  void MakePublic(int32_t handle);
  // Whether engine may use the handle (null engine: host code, always).
  bool HandedTo(int32_t handle, const void* engine) const;
  // Forgets engine in every handle (the engine is being destroyed).
  void ForgetEngine(const void* engine);

private:
  struct TSlot {
    void* Target = nullptr;  // TObject* or const TClassRef*, null when free
    bool IsClass = false;
    bool Public = false;
    uint32_t Generation = 0;
    std::vector<const void*> Engines;  // the engines it was handed to
  };
  const TSlot* Find(int32_t handle) const;
  int32_t Add(void* target, bool isClass);

  std::vector<TSlot> Slots_;
  std::deque<uint32_t> Free_;  // freed slots, oldest first
};

}  // namespace tarvel
