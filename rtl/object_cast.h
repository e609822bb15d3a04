// A checked cast of an object to one of its classes, for the calls that a
// page makes thousands of times.
#pragma once

#include <cstddef>
#include <typeinfo>

#include "rtl/object.h"

namespace tarvel {

// As dynamic_cast<T*>(Object), for a non-null Object. dynamic_cast walks the
// class tree, comparing type names, on every call, while a page calls the
// same methods on objects of the same few classes over and over (a table's
// fields, say). Its result depends only on the object's most derived class,
// so each thread remembers it for the last few classes it saw.
template <class T>
T* ObjectAs(TObject* Object) {
  struct TSeen {
    const std::type_info* Type = nullptr;
    std::ptrdiff_t Offset = 0;
    bool Fits = false;
  };
  constexpr unsigned kRemembered = 4;
  struct TRecent {
    TSeen Seen[kRemembered];
    unsigned Next = 0;
  };
  static thread_local TRecent recent;
  const std::type_info* type = &typeid(*Object);
  const TSeen* found = nullptr;
  for (const TSeen& seen : recent.Seen)
    if (seen.Type == type) found = &seen;
  if (!found) {
    T* typed = dynamic_cast<T*>(Object);
    TSeen& slot = recent.Seen[recent.Next++ % kRemembered];
    slot.Offset = typed ? reinterpret_cast<char*>(typed) - reinterpret_cast<char*>(Object) : 0;
    slot.Fits = typed != nullptr;
    slot.Type = type;
    found = &slot;
  }
  return found->Fits ? reinterpret_cast<T*>(reinterpret_cast<char*>(Object) + found->Offset) : nullptr;
}

}  // namespace tarvel
