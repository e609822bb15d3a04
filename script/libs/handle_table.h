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
// Changes are made under the object bridge's lock. Reads take no lock:
// every page's method call reads the table several times, and one lock for
// every engine made the threads wait on each other. Slots live in chunks
// that never move, their fields are atomic, and a reader checks the slot's
// generation before and after it reads, so a slot freed or reused meanwhile
// reads as "no such handle". The one read that may need the lock is an
// object's engine list once it has grown past the slot's own few places
// (TEngineCheck::Ask).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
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

  THandleTable();
  ~THandleTable();

  // --- Changes: under the owner's lock -----------------------------------
  // A new handle for a host object, known to no engine yet.
  int32_t AddObject(TObject* object);
  // A handle that every engine may use (classes, exposed constants).
  int32_t AddClass(const TClassRef* cls);
  // Forgets the handle; its slot is reused last.
  void Remove(int32_t handle);
  // Lets engine use an object handle; a public handle serves every engine.
  void HandTo(int32_t handle, const void* engine);
  void MakePublic(int32_t handle);
  // Forgets engine in every handle (the engine is being destroyed).
  void ForgetEngine(const void* engine);
  // Marks on a handle that its owner answers from here without a lock:
  // a class handle's class is registered, an object handle's object is
  // tracked. Handles that are not there are passed over.
  void SetRegistered(int32_t handle, bool registered);
  void SetTracked(int32_t handle, bool tracked);

  // --- Reads: from any thread, no lock -------------------------------------
  // The object or class a handle stands for, or null.
  TObject* Object(int32_t handle) const;
  const TClassRef* Class(int32_t handle) const;
  // The class of a class handle marked registered, or null.
  const TClassRef* RegisteredClass(int32_t handle) const;

  // Whether engine may use an object handle, with its object.
  enum class TEngineCheck : uint8_t { No, Yes, Ask };
  struct TLive {
    TObject* Object = nullptr;  // null: not an object handle
    bool Tracked = false;
    TEngineCheck HandedTo = TEngineCheck::No;  // Ask: see HandedToLocked
  };
  // Null engine: host code, which may use every handle.
  TLive Live(int32_t handle, const void* engine) const;
  // Whether engine may use the handle, its whole engine list read: under
  // the owner's lock, for an answer of Ask.
  bool HandedToLocked(int32_t handle, const void* engine) const;

private:
  static constexpr size_t kChunkSlots = 1024;
  static constexpr size_t kChunks = (size_t{kSlotMask} + 1) / kChunkSlots;
  // Engines kept in the slot itself; more go to Overflow.
  static constexpr size_t kInlineEngines = 4;

  enum TFlag : uint8_t { fClass = 1, fPublic = 2, fRegistered = 4, fTracked = 8, fOverflow = 16 };

  struct TSlot {
    std::atomic<uint32_t> Generation{0};
    std::atomic<uint8_t> Flags{0};
    std::atomic<void*> Target{nullptr};  // TObject* or const TClassRef*, null when free
    std::array<std::atomic<const void*>, kInlineEngines> Engines{};
    std::vector<const void*> Overflow;  // changed and read under the owner's lock only
  };

  // A consistent look at a slot: false when the handle is not there.
  struct TView {
    const TSlot* Slot = nullptr;
    void* Target = nullptr;
    uint8_t Flags = 0;
  };
  bool Read(int32_t handle, TView& view) const;
  // The slot a live handle names, for changes; null when it is not there.
  TSlot* Writable(int32_t handle);
  TSlot* SlotAt(uint32_t slot) const;
  int32_t Add(void* target, bool isClass);
  void SetFlag(int32_t handle, TFlag flag, bool on);

  std::array<std::atomic<TSlot*>, kChunks> Chunks_{};
  std::vector<std::unique_ptr<TSlot[]>> Owned_;  // the chunks, in order
  std::atomic<uint32_t> SlotCount_{0};
  std::deque<uint32_t> Free_;  // freed slots, oldest first
};

}  // namespace tarvel
