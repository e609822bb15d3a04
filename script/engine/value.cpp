/*
 * Creates, shares and frees the storage behind strings and arrays, and builds, checks and resizes
 * arrays. Copies of a value only raise the reference count kept in the storage. The two Mutable
 * methods make a private copy first when that count shows another holder, and Release frees the
 * storage with the last one. An array's lengths pass through CheckedCount before its elements are
 * allocated or resized, and SetElement converts what it stores, so elements keep the array's kind.
 */
#include "script/engine/value.h"

#include <utility>

#include "script/engine/memory_limit.h"
#include "script/engine/script_errors.h"
#include "script/engine/value_convert.h"

namespace tarvel {

const TArray& TValue::NoArray() {
  static const TArray empty(TValueKind::Integer, {0});
  return empty;
}

TValue::TValue(std::string_view s) : P_(nullptr), Kind_(TValueKind::String) {
  // Empty text gets no storage: a String with a null P_ is valid, and copying or destroying it
  // touches no count.
  if (!s.empty()) P_ = new TStringRep(std::string(s));
}

TValue::TValue(std::string&& s) : P_(nullptr), Kind_(TValueKind::String) {
  if (!s.empty()) P_ = new TStringRep(std::move(s));
}

TValue::TValue(TArray array) : P_(new TArrayRep(std::move(array))), Kind_(TValueKind::Array) {}

// Requires non-null shared storage. Kind_ has to be read before it is reset, since it alone tells
// which type to delete: TSharedRep has no virtual destructor.
void TValue::Release() noexcept {
  if (P_->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    if (Kind_ == TValueKind::String) {
      delete StringRep();
    } else {
      delete ArrayRep();
    }
  }
  Kind_ = TValueKind::Empty;
}



// The acquire load pairs with the release in Release, so a former holder on another thread has
// finished with the storage before it is changed in place.
bool TValue::Unshared() const { return P_->Refs.load(std::memory_order_acquire) == 1; }

std::string& TValue::MutableString() {
  // A value of another kind is replaced by empty text, not converted: the integer 5 becomes "".
  if (Kind_ != TValueKind::String) *this = TValue(std::string_view());
  if (!P_) {
    P_ = new TStringRep(std::string());
  } else if (!Unshared()) {
    *this = TValue(std::string(StringRep()->Text));
    // Shared storage can hold empty text, whose copy comes back without storage, but the caller
    // needs a string to refer to.
    if (!P_) P_ = new TStringRep(std::string());
  }
  return StringRep()->Text;
}

TArray& TValue::MutableArray() {
  if (Kind_ != TValueKind::Array) throw ERTE("Invalid variant type conversion");
  if (!Unshared()) *this = TValue(TArray(ArrayRep()->Array));
  return ArrayRep()->Array;
}

// Reads only a's kind: operator== has already found both kinds equal.
bool TValue::SameShared(const TValue& a, const TValue& b) {
  switch (a.Kind_) {
    case TValueKind::String: return a.AsString() == b.AsString();
    case TValueKind::Array: return a.P_ == b.P_ || a.AsArray() == b.AsArray();
    default: return false;
  }
}

// --- TArray ---------------------------------------------------------------

namespace {
TValue DefaultElement(TValueKind kind) {
  switch (kind) {
    case TValueKind::Integer: return TValue(0);
    case TValueKind::Float: return TValue(0.0);
    case TValueKind::Boolean: return TValue(false);
    default: return TValue(std::string_view());
  }
}

bool IsElementKind(TValueKind kind) {
  return kind == TValueKind::Integer || kind == TValueKind::Float || kind == TValueKind::String ||
         kind == TValueKind::Boolean;
}
}  // namespace

TArray::TArray(TValueKind elementKind, std::vector<int32_t> lengths)
    : ElementKind_(elementKind), Lengths_(std::move(lengths)) {
  if (!IsElementKind(elementKind)) {
    throw ERTE("Bad array type! (" + TypeText(TypeCodeOfKind(elementKind)) + ") Only basic types allowed.");
  }
  if (Lengths_.empty()) throw ERTE("An array needs at least one dimension");
  // Both limits are checked before anything is allocated.
  const int64_t count = CheckedCount(Lengths_);
  CheckMemory(uint64_t(count) * sizeof(TValue));
  Elements_.assign(size_t(count), DefaultElement(elementKind));
}

int64_t TArray::CheckedCount(const std::vector<int32_t>& lengths) {
  int64_t count = 1;
  for (int32_t n : lengths) {
    if (n < 0) throw ERTE("Invalid array length: " + std::to_string(n));
    // Cannot overflow: count is at most 2^26 here and n is below 2^31. Lengths (100000, 1000, 0)
    // are refused at the second step, although the full product would be 0.
    count *= n;
    if (count > kMaxElements) throw ERTE("Array too large: more than " + std::to_string(kMaxElements) + " elements");
  }
  return count;
}

TTypeCode TArray::ElementType() const { return TypeCodeOfKind(ElementKind_); }

void TArray::BadIndexCount(size_t count) const {
  throw ERTE("Bad number of indices (" + std::to_string(count) + " instead of " + std::to_string(Lengths_.size()) + ")");
}

void TArray::IndexOutOfBounds(int32_t index, size_t dimension) const {
  throw ERTE("Array index (" + std::to_string(index) + ") out of bounds (dimension " + std::to_string(dimension + 1) +
             " has bounds [0.." + std::to_string(Lengths_[dimension] - 1) + "])");
}

void TArray::SetElement(size_t place, const TValue& v) { Elements_.at(place) = ConvertValue(v, ElementKind_); }

// Works on a copy of the lengths, so a refused length leaves the array as it was. Going from (2,
// 3) to (2, 2) keeps places 0 to 3 and drops 4 and 5.
void TArray::SetLastLength(int32_t length) {
  std::vector<int32_t> lengths = Lengths_;
  lengths.back() = length;
  // The last dimension is the most significant part of the flat place, so
  // the elements that still fit are exactly a prefix of the storage.
  Elements_.resize(size_t(CheckedCount(lengths)), DefaultElement(ElementKind_));
  Lengths_ = std::move(lengths);
}

TValue NewArray(TTypeCode elementType, std::vector<int32_t> lengths) {
  TValueKind kind = TValueKind::Empty;
  switch (elementType) {
    case tcBoolean: kind = TValueKind::Boolean; break;
    case tcInteger: kind = TValueKind::Integer; break;
    case tcFloat: kind = TValueKind::Float; break;
    case tcString: kind = TValueKind::String; break;
    default: throw ERTE("Bad array type! (" + TypeText(elementType) + ") Only basic types allowed.");
  }
  return TValue(TArray(kind, std::move(lengths)));
}

}  // namespace tarvel
