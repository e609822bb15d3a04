/*
 * Gives objects and classes integer handles, so that scripts hold numbers instead of addresses. A
 * handle combines a slot number with the slot's generation, and removal advances the generation so
 * that old handles stop matching. Changes use plain containers and relaxed loads, so callers must
 * keep them from overlapping. Most lookups take no lock: they go through Read, which checks the
 * generation before and after copying the fields. Slots live in chunks that stay in place until
 * the table is destroyed, so a reader's slot pointer remains valid.
 */
#include "script/libs/handle_table.h"

#include <algorithm>

#include "rtl/exception.h"
#include "script/engine/type_of.h"

namespace tarvel {

namespace {

// Slots are taken again only once this many others are free, so that a
// freed handle stays dead for a while even in a small table.
constexpr size_t kReuseAfter = 1024;

// A release store paired with an acquire load shows the reader everything written before the
// store. Relaxed loads are for code that already runs under the callers' lock.
constexpr auto kAcquire = std::memory_order_acquire;
constexpr auto kRelease = std::memory_order_release;
constexpr auto kRelaxed = std::memory_order_relaxed;

// The stored generation keeps growing and is masked here, so a slot's handles repeat after
// kGenerationMask + 1 removals.
int32_t MakeHandle(uint32_t slot, uint32_t generation) {
  return static_cast<int32_t>(static_cast<uint32_t>(kHandleRangeFirst) |
                              ((generation & THandleTable::kGenerationMask) << THandleTable::kSlotBits) | slot);
}

uint32_t SlotOf(int32_t handle) { return static_cast<uint32_t>(handle) & THandleTable::kSlotMask; }

// The shift is done unsigned so that a negative handle doesn't drag its sign bit down.
uint32_t GenerationOf(int32_t handle) {
  return (static_cast<uint32_t>(handle) >> THandleTable::kSlotBits) & THandleTable::kGenerationMask;
}

}  // namespace

THandleTable::THandleTable() = default;

THandleTable::~THandleTable() = default;

// Checks no bounds: the slot must be below SlotCount_, since beyond it the chunk may not exist
// yet.
THandleTable::TSlot* THandleTable::SlotAt(uint32_t slot) const {
  return &Chunks_[slot / kChunkSlots].load(kAcquire)[slot % kChunkSlots];
}

// --- Changes ----------------------------------------------------------------------

int32_t THandleTable::Add(void* target, bool isClass) {
  const uint32_t count = SlotCount_.load(kRelaxed);
  uint32_t slot;
  // With 1024 free slots a new one is still taken; with 1025 the one freed longest ago is reused.
  // Once slot numbers run out, any free slot will do.
  if (Free_.size() > kReuseAfter || (count > kSlotMask && !Free_.empty())) {
    slot = Free_.front();
    Free_.pop_front();
  } else {
    if (count > kSlotMask) throw Exception("Too many objects are in use by scripts");
    slot = count;
    // The first slot of a chunk allocates the whole chunk. When Owned_ grows it moves only the
    // pointers, never the slots that readers may be looking at.
    if (slot % kChunkSlots == 0) {
      Owned_.push_back(std::make_unique<TSlot[]>(kChunkSlots));
      Chunks_[slot / kChunkSlots].store(Owned_.back().get(), kRelease);
    }
  }
  TSlot& s = *SlotAt(slot);
  // Flags go before the target: readers reject a null target, so whoever sees the new one also
  // sees its flags. Classes are public from the start and need no engine list.
  s.Flags.store(isClass ? fClass | fPublic : 0, kRelease);
  s.Target.store(target, kRelease);
  // A new slot becomes readable only now, with its fields set.
  if (slot == count) SlotCount_.store(count + 1, kRelease);
  // Remove already advanced the generation of a reused slot, so this handle differs from the
  // slot's previous one.
  return MakeHandle(slot, s.Generation.load(kRelaxed));
}

int32_t THandleTable::AddObject(TObject* object) { return Add(object, false); }

int32_t THandleTable::AddClass(const TClassRef* cls) { return Add(const_cast<TClassRef*>(cls), true); }

// Gives null for a handle out of range, a slot never used, an emptied slot or an outdated
// generation, which makes the changing methods ignore such handles.
THandleTable::TSlot* THandleTable::Writable(int32_t handle) {
  if (!InHandleRange(handle) || SlotOf(handle) >= SlotCount_.load(kRelaxed)) return nullptr;
  TSlot* s = SlotAt(SlotOf(handle));
  if (!s->Target.load(kRelaxed) || (s->Generation.load(kRelaxed) & kGenerationMask) != GenerationOf(handle))
    return nullptr;
  return s;
}

void THandleTable::Remove(int32_t handle) {
  TSlot* s = Writable(handle);
  if (!s) return;
  // The generation moves first: a reader that then sees any field cleared
  // also sees the handle gone.
  s->Generation.store(s->Generation.load(kRelaxed) + 1, kRelease);
  s->Target.store(nullptr, kRelease);
  s->Flags.store(0, kRelease);
  for (auto& engine : s->Engines) engine.store(nullptr, kRelease);
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<const void*>().swap(s->Overflow);
  // Freed slots join at the back and are taken from the front, which keeps a handle dead as long
  // as possible.
  Free_.push_back(SlotOf(handle));
}

void THandleTable::HandTo(int32_t handle, const void* engine) {
  TSlot* s = Writable(handle);
  if (!s || !engine || (s->Flags.load(kRelaxed) & fPublic)) return;
  // Both lists are searched before anything is stored, because ForgetEngine leaves gaps: the
  // engine may stand behind the first empty place.
  for (const auto& known : s->Engines)
    if (known.load(kRelaxed) == engine) return;
  if (std::find(s->Overflow.begin(), s->Overflow.end(), engine) != s->Overflow.end()) return;
  for (auto& place : s->Engines)
    if (!place.load(kRelaxed)) {
      place.store(engine, kRelease);
      return;
    }
  s->Overflow.push_back(engine);
  // The flag tells lock-free readers that their search of the fixed places is incomplete, as they
  // must not touch the vector.
  s->Flags.fetch_or(fOverflow, kRelease);
}

void THandleTable::SetFlag(int32_t handle, TFlag flag, bool on) {
  TSlot* s = Writable(handle);
  if (!s) return;
  if (on)
    s->Flags.fetch_or(flag, kRelease);
  else
    s->Flags.fetch_and(static_cast<uint8_t>(~flag), kRelease);
}

void THandleTable::MakePublic(int32_t handle) { SetFlag(handle, fPublic, true); }

void THandleTable::SetRegistered(int32_t handle, bool registered) { SetFlag(handle, fRegistered, registered); }

void THandleTable::SetTracked(int32_t handle, bool tracked) { SetFlag(handle, fTracked, tracked); }

// Walks every slot ever used. Without this, a later engine created at the same address would
// inherit the old one's access.
void THandleTable::ForgetEngine(const void* engine) {
  const uint32_t count = SlotCount_.load(kRelaxed);
  for (uint32_t slot = 0; slot < count; ++slot) {
    TSlot& s = *SlotAt(slot);
    for (auto& place : s.Engines)
      if (place.load(kRelaxed) == engine) place.store(nullptr, kRelease);
    // The flag stays while other engines remain in the vector.
    if (std::erase(s.Overflow, engine) && s.Overflow.empty()) s.Flags.fetch_and(uint8_t(~fOverflow), kRelease);
  }
}

// --- Reads ---------------------------------------------------------------------------

bool THandleTable::Read(int32_t handle, TView& view) const {
  // Acquiring the count pairs with the release in Add, so the chunk and the fields of a new slot
  // are visible.
  if (!InHandleRange(handle) || SlotOf(handle) >= SlotCount_.load(kAcquire)) return false;
  const TSlot* s = SlotAt(SlotOf(handle));
  const uint32_t generation = GenerationOf(handle);
  if ((s->Generation.load(kAcquire) & kGenerationMask) != generation) return false;
  view.Target = s->Target.load(kAcquire);
  view.Flags = s->Flags.load(kAcquire);
  view.Slot = s;
  // Read again after the fields: a slot freed (and maybe reused) meanwhile
  // has moved on.
  return view.Target && (s->Generation.load(kAcquire) & kGenerationMask) == generation;
}

TObject* THandleTable::Object(int32_t handle) const {
  TView view;
  return Read(handle, view) && !(view.Flags & fClass) ? static_cast<TObject*>(view.Target) : nullptr;
}

const TClassRef* THandleTable::Class(int32_t handle) const {
  TView view;
  return Read(handle, view) && (view.Flags & fClass) ? static_cast<const TClassRef*>(view.Target) : nullptr;
}

const TClassRef* THandleTable::RegisteredClass(int32_t handle) const {
  TView view;
  const uint8_t wanted = fClass | fRegistered;
  return Read(handle, view) && (view.Flags & wanted) == wanted ? static_cast<const TClassRef*>(view.Target)
                                                               : nullptr;
}

// Lock-free answer to whether an engine may use an object. Yes also covers a null engine and
// public objects; Ask means the engine may be in the overflow vector, which only HandedToLocked
// can search. A class or a dead handle gives an empty result.
THandleTable::TLive THandleTable::Live(int32_t handle, const void* engine) const {
  TView view;
  if (!Read(handle, view) || (view.Flags & fClass)) return {};
  TEngineCheck check = TEngineCheck::No;
  if (!engine || (view.Flags & fPublic)) {
    check = TEngineCheck::Yes;
  } else {
    for (const auto& known : view.Slot->Engines)
      if (known.load(kAcquire) == engine) {
        check = TEngineCheck::Yes;
        break;
      }
    if (check == TEngineCheck::No && (view.Flags & fOverflow)) check = TEngineCheck::Ask;
    // The engines were read after Read's own check, so the generation is tested once more;
    // otherwise those of the slot's next object could count for this one.
    if ((view.Slot->Generation.load(kAcquire) & kGenerationMask) != GenerationOf(handle)) return {};
  }
  return TLive{static_cast<TObject*>(view.Target), (view.Flags & fTracked) != 0, check};
}

bool THandleTable::HandedToLocked(int32_t handle, const void* engine) const {
  TView view;
  if (!Read(handle, view)) return false;
  if (!engine || (view.Flags & fPublic)) return true;
  for (const auto& known : view.Slot->Engines)
    if (known.load(kRelaxed) == engine) return true;
  // This vector is not atomic, so the caller must hold the lock that also covers HandTo, Remove
  // and ForgetEngine.
  const auto& more = view.Slot->Overflow;
  return std::find(more.begin(), more.end(), engine) != more.end();
}

}  // namespace tarvel
