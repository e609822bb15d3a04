// Script values: empty, 32-bit integer, 64-bit float, byte string, Boolean,
// or a dense array whose elements are all of one of the four scalar kinds.
//
// A TValue is 16 bytes and cheap to copy: scalars live inline, strings and
// arrays in shared, reference-counted storage that is copied only when a
// shared value is changed (copy on write). So values have copy semantics
// (assigning an array copies it, as far as anyone can see) while reading a
// variable or passing an argument copies no text and no elements.
//
// Reference counts are atomic: a value may be handed from one engine to
// another on a different thread (host data, library state).
#pragma once

#include <atomic>
#include <bit>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/engine/type_codes.h"

namespace tarvel {

// The kinds with shared storage come last, so that telling them apart
// takes one comparison.
enum class TValueKind : uint8_t { Empty, Integer, Float, Boolean, String, Array };

// The type code of a kind: tcVoid, tcInteger, tcFloat, tcString, tcBoolean,
// and tcArray for Array (without an element type).
constexpr TTypeCode TypeCodeOfKind(TValueKind kind) {
  switch (kind) {
    case TValueKind::Empty: return tcVoid;
    case TValueKind::Integer: return tcInteger;
    case TValueKind::Float: return tcFloat;
    case TValueKind::Boolean: return tcBoolean;
    case TValueKind::String: return tcString;
    case TValueKind::Array: return tcArray;
  }
  return tcVoid;
}

class TArray;

class TValue {
public:
  TValue() noexcept : Raw_(0) {}
  // Scalars are written as the whole 64-bit word: writing a narrower
  // member over a zeroed word makes the next copy, which reads the word,
  // wait for the two stores to merge (a store-forwarding stall that cost
  // a third of a comparison's time).
  TValue(int32_t v) noexcept : Raw_(static_cast<uint32_t>(v)), Kind_(TValueKind::Integer) {}
  TValue(double v) noexcept : Raw_(std::bit_cast<uint64_t>(v)), Kind_(TValueKind::Float) {}
  // Only a real bool makes a Boolean; a pointer or an integer does not
  // silently turn into one.
  template <std::same_as<bool> B>
  TValue(B v) noexcept : Raw_(v ? 1 : 0), Kind_(TValueKind::Boolean) {}
  TValue(std::string_view s);
  TValue(const char* s) : TValue(std::string_view(s)) {}
  TValue(std::string&& s);
  TValue(const std::string& s) : TValue(std::string_view(s)) {}
  TValue(TArray array);

  TValue(const TValue& o) noexcept : Raw_(o.Raw_), Kind_(o.Kind_) {
    if (HasShared()) P_->Refs.fetch_add(1, std::memory_order_relaxed);
  }
  TValue(TValue&& o) noexcept : Raw_(o.Raw_), Kind_(o.Kind_) { o.Kind_ = TValueKind::Empty; }
  TValue& operator=(const TValue& o) noexcept {
    TValue copy(o);
    Swap(copy);
    return *this;
  }
  TValue& operator=(TValue&& o) noexcept {
    if (this != &o) {
      if (HasShared()) Release();
      Raw_ = o.Raw_;
      Kind_ = o.Kind_;
      o.Kind_ = TValueKind::Empty;
    }
    return *this;
  }
  ~TValue() {
    if (HasShared()) Release();
  }
  void Swap(TValue& o) noexcept {
    std::swap(Raw_, o.Raw_);
    std::swap(Kind_, o.Kind_);
  }

  TValueKind Kind() const { return Kind_; }
  bool IsEmpty() const { return Kind_ == TValueKind::Empty; }
  bool IsArray() const { return Kind_ == TValueKind::Array; }
  void Clear() noexcept {
    if (HasShared()) Release();
    Kind_ = TValueKind::Empty;
  }

  // The raw contents; each requires the value to be of that kind (use the
  // conversions of value_convert.h for anything else).
  int32_t AsInteger() const { return static_cast<int32_t>(static_cast<uint32_t>(Raw_)); }
  double AsFloat() const { return std::bit_cast<double>(Raw_); }
  bool AsBoolean() const { return Raw_ != 0; }
  std::string_view AsString() const;  // in line below, as AsArray
  const TArray& AsArray() const;

  // The contents for changing in place; a shared string or array is copied
  // first, so other holders keep what they had.
  std::string& MutableString();
  TArray& MutableArray();

  // Same kind and same contents (arrays element by element). Numbers and
  // Booleans are compared in line: programs kept for reuse compare every
  // constant of their engine on each run.
  friend bool operator==(const TValue& a, const TValue& b) {
    if (a.Kind_ != b.Kind_) return false;
    switch (a.Kind_) {
      case TValueKind::Empty: return true;
      case TValueKind::Integer: return a.AsInteger() == b.AsInteger();
      case TValueKind::Float: return a.AsFloat() == b.AsFloat();
      case TValueKind::Boolean: return a.AsBoolean() == b.AsBoolean();
      default: return SameShared(a, b);
    }
  }

private:
  // The reference count shared by string and array storage; the storage
  // types themselves are defined after TArray.
  struct TSharedRep {
    std::atomic<int32_t> Refs{1};
  };
  struct TStringRep;
  struct TArrayRep;
  bool HasShared() const { return Kind_ >= TValueKind::String && P_; }
  // Drops this value's reference and frees the storage with the last one.
  void Release() noexcept;
  // Whether this value holds the only reference to its storage.
  bool Unshared() const;
  // operator== for two texts or two arrays.
  static bool SameShared(const TValue& a, const TValue& b);
  TStringRep* StringRep() const;
  TArrayRep* ArrayRep() const;
  // An empty array for AsArray on a value that is no array, so a caller
  // that skipped the kind test reads no elements instead of stray memory.
  static const TArray& NoArray();

  union {
    // A scalar (an integer in the low 32 bits, a float's bits, a Boolean
    // as 0 or 1), or all of the storage, for copying.
    uint64_t Raw_;
    TSharedRep* P_;  // string (nullptr for the empty string) or array storage
  };
  TValueKind Kind_ = TValueKind::Empty;
};

// A dense array of one or more dimensions, each indexed from 0. The element
// at indexes (I1, I2, ..., Ik) of an array with lengths (L1, L2, ..., Lk)
// lies at the flat place I1 + I2*L1 + I3*L1*L2 + ...
class TArray {
public:
  // The most elements one array may hold; more would exhaust the machine
  // rather than fail cleanly.
  static constexpr int64_t kMaxElements = int64_t{1} << 26;

  // elementKind is Integer, Float, String or Boolean; new elements are 0,
  // 0.0, empty text or false. Raises ERTE for another kind, no dimension,
  // a negative length or more than kMaxElements elements.
  TArray(TValueKind elementKind, std::vector<int32_t> lengths);

  TValueKind ElementKind() const { return ElementKind_; }
  // tcInteger, tcFloat, tcString or tcBoolean.
  TTypeCode ElementType() const;
  int DimensionCount() const { return static_cast<int>(Lengths_.size()); }
  const std::vector<int32_t>& Lengths() const { return Lengths_; }
  size_t ElementCount() const { return Elements_.size(); }

  // The flat place of the element at the indexes, one per dimension.
  // Raises ERTE "Bad number of indices (%d instead of %d)" or "Array index
  // (%d) out of bounds (dimension %d has bounds [0..%d])".
  size_t FlatPlace(std::span<const int32_t> indexes) const {
    if (indexes.size() != Lengths_.size()) BadIndexCount(indexes.size());
    size_t place = 0, stride = 1;
    for (size_t d = 0; d < indexes.size(); ++d) {
      const int32_t i = indexes[d];
      if (i < 0 || i >= Lengths_[d]) IndexOutOfBounds(i, d);
      place += size_t(i) * stride;
      stride *= size_t(Lengths_[d]);
    }
    return place;
  }
  const TValue& Element(size_t place) const { return Elements_[place]; }
  // Stores v converted to the element kind (raising ERTE "Invalid variant
  // type conversion" when it does not convert).
  void SetElement(size_t place, const TValue& v);
  // Gives the last dimension a new length, keeping the elements that fit.
  void SetLastLength(int32_t length);

  friend bool operator==(const TArray&, const TArray&) = default;

private:
  static int64_t CheckedCount(const std::vector<int32_t>& lengths);
  [[noreturn]] void BadIndexCount(size_t count) const;
  [[noreturn]] void IndexOutOfBounds(int32_t index, size_t dimension) const;

  TValueKind ElementKind_;
  std::vector<int32_t> Lengths_;
  std::vector<TValue> Elements_;
};

// Here, after TArray, so that reading a text or an array element costs no
// call: pages read texts for every piece of output they send.
struct TValue::TStringRep : TSharedRep {
  explicit TStringRep(std::string text) : Text(std::move(text)) {}
  std::string Text;
};

struct TValue::TArrayRep : TSharedRep {
  explicit TArrayRep(TArray a) : Array(std::move(a)) {}
  TArray Array;
};

inline TValue::TStringRep* TValue::StringRep() const { return static_cast<TStringRep*>(P_); }
inline TValue::TArrayRep* TValue::ArrayRep() const { return static_cast<TArrayRep*>(P_); }

inline std::string_view TValue::AsString() const {
  return (Kind_ == TValueKind::String && P_) ? std::string_view(StringRep()->Text) : std::string_view();
}

inline const TArray& TValue::AsArray() const { return Kind_ == TValueKind::Array ? ArrayRep()->Array : NoArray(); }

// A new array value with elements of the type code 2, 4, 8 or 16 and the
// given dimension lengths; any other code raises ERTE "Bad array type! (%s)
// Only basic types allowed." with the code's TypeText.
TValue NewArray(TTypeCode elementType, std::vector<int32_t> lengths);

}  // namespace tarvel
