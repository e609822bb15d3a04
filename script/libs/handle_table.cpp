#include "script/libs/handle_table.h"

#include <algorithm>

#include "rtl/exception.h"
#include "script/engine/type_of.h"

namespace tarvel {

namespace {

// Slots are taken again only once this many others are free, so that a
// freed handle stays dead for a while even in a small table.
constexpr size_t kReuseAfter = 1024;

int32_t MakeHandle(uint32_t slot, uint32_t generation) {
  return static_cast<int32_t>(static_cast<uint32_t>(kHandleRangeFirst) |
                              ((generation & THandleTable::kGenerationMask) << THandleTable::kSlotBits) | slot);
}

}  // namespace

int32_t THandleTable::Add(void* target, bool isClass) {
  uint32_t slot;
  if (Free_.size() > kReuseAfter || (Slots_.size() > kSlotMask && !Free_.empty())) {
    slot = Free_.front();
    Free_.pop_front();
  } else {
    if (Slots_.size() > kSlotMask) throw Exception("Too many objects are in use by scripts");
    slot = static_cast<uint32_t>(Slots_.size());
    Slots_.emplace_back();
  }
  TSlot& s = Slots_[slot];
  s.Target = target;
  s.IsClass = isClass;
  s.Public = isClass;
  s.Engines.clear();
  return MakeHandle(slot, s.Generation);
}

int32_t THandleTable::AddObject(TObject* object) { return Add(object, false); }

int32_t THandleTable::AddClass(const TClassRef* cls) { return Add(const_cast<TClassRef*>(cls), true); }

const THandleTable::TSlot* THandleTable::Find(int32_t handle) const {
  if (!InHandleRange(handle)) return nullptr;
  const uint32_t bits = static_cast<uint32_t>(handle);
  const uint32_t slot = bits & kSlotMask;
  if (slot >= Slots_.size()) return nullptr;
  const TSlot& s = Slots_[slot];
  if (!s.Target || ((bits >> kSlotBits) & kGenerationMask) != (s.Generation & kGenerationMask)) return nullptr;
  return &s;
}

void THandleTable::Remove(int32_t handle) {
  if (!Find(handle)) return;
  const uint32_t slot = static_cast<uint32_t>(handle) & kSlotMask;
  TSlot& s = Slots_[slot];
  s = TSlot{nullptr, false, false, s.Generation + 1, {}};
  Free_.push_back(slot);
}

TObject* THandleTable::Object(int32_t handle) const {
  const TSlot* s = Find(handle);
  return s && !s->IsClass ? static_cast<TObject*>(s->Target) : nullptr;
}

const TClassRef* THandleTable::Class(int32_t handle) const {
  const TSlot* s = Find(handle);
  return s && s->IsClass ? static_cast<const TClassRef*>(s->Target) : nullptr;
}

void THandleTable::HandTo(int32_t handle, const void* engine) {
  TSlot* s = const_cast<TSlot*>(Find(handle));
  if (!s || s->Public || !engine) return;
  if (std::find(s->Engines.begin(), s->Engines.end(), engine) == s->Engines.end()) s->Engines.push_back(engine);
}

void THandleTable::MakePublic(int32_t handle) {
  if (TSlot* s = const_cast<TSlot*>(Find(handle))) s->Public = true;
}

bool THandleTable::HandedTo(int32_t handle, const void* engine) const {
  const TSlot* s = Find(handle);
  if (!s) return false;
  if (s->Public || !engine) return true;
  return std::find(s->Engines.begin(), s->Engines.end(), engine) != s->Engines.end();
}

void THandleTable::ForgetEngine(const void* engine) {
  for (TSlot& s : Slots_) std::erase(s.Engines, engine);
}

}  // namespace tarvel
