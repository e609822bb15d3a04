/*
 * Closing a handle empties its slot without erasing it, so the other handles keep their numbers,
 * while a closed number may later name a new object.
 */
#include "script/engine/handles.h"

#include <string>

#include "rtl/exception.h"
#include "script/engine/script_errors.h"

namespace tarvel {

TwsObject::~TwsObject() = default;

int TwsHandles::Add(std::unique_ptr<TwsObject> object) {
  // With slots 0 and 2 filled and slot 1 empty, the new object gets handle 1; with three filled
  // slots it gets 3.
  for (size_t i = 0; i < Items_.size(); ++i) {
    if (!Items_[i]) {
      Items_[i] = std::move(object);
      return static_cast<int>(i);
    }
  }
  Items_.push_back(std::move(object));
  return Count() - 1;
}

TwsObject* TwsHandles::Get(int handle) const {
  if (handle < 0 || handle >= Count()) throw ERTE("Invalid Handle.");
  TwsObject* object = Items_[size_t(handle)].get();
  if (!object) throw ERTE("Handle Closed.");
  return object;
}

void TwsHandles::Close(int handle) {
  if (handle < 0 || handle >= Count())
    throw EStringListError("List index out of bounds (" + std::to_string(handle) + ")");
  Items_[size_t(handle)].reset();
}

void TwsHandles::FreeAutoFree() {
  for (auto& h : Items_)
    if (h && h->AutoFree) h.reset();
}

}  // namespace tarvel
