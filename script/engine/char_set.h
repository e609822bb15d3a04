// A set of byte values as 256 bits, usable in constant expressions, so the
// tokenizer's character classes are written as readable pieces
// (Range('A', 'Z') | Chars("_")) and checked at compile time.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace tarvel {

class TCharSet {
  // Defined before its callers: clang evaluates constant expressions only
  // with member templates already defined.
  template <class Op>
  constexpr TCharSet Combine(const TCharSet& o, Op op) const {
    TCharSet r;
    for (int i = 0; i < 4; ++i) r.Bits_[i] = op(Bits_[i], o.Bits_[i]);
    return r;
  }

public:
  constexpr TCharSet() = default;

  constexpr bool Contains(unsigned char c) const { return (Bits_[c >> 6] >> (c & 63)) & 1u; }
  constexpr bool Contains(char c) const { return Contains(static_cast<unsigned char>(c)); }
  constexpr bool IsEmpty() const { return (Bits_[0] | Bits_[1] | Bits_[2] | Bits_[3]) == 0; }

  constexpr TCharSet& Add(unsigned char c) {
    Bits_[c >> 6] |= uint64_t{1} << (c & 63);
    return *this;
  }
  constexpr TCharSet operator|(const TCharSet& o) const { return Combine(o, [](uint64_t a, uint64_t b) { return a | b; }); }
  // The characters of this set that are not in o.
  constexpr TCharSet operator-(const TCharSet& o) const { return Combine(o, [](uint64_t a, uint64_t b) { return a & ~b; }); }
  constexpr bool operator==(const TCharSet&) const = default;

private:
  std::array<uint64_t, 4> Bits_{};
};

constexpr TCharSet Range(unsigned char first, unsigned char last) {
  TCharSet s;
  for (int c = first; c <= last; ++c) s.Add(static_cast<unsigned char>(c));
  return s;
}

constexpr TCharSet Chars(std::string_view chars) {
  TCharSet s;
  for (char c : chars) s.Add(static_cast<unsigned char>(c));
  return s;
}

// Characters by code, for the ones a string literal cannot hold (NUL).
constexpr TCharSet Codes(std::initializer_list<unsigned char> codes) {
  TCharSet s;
  for (unsigned char c : codes) s.Add(c);
  return s;
}

constexpr TCharSet AllChars() { return Range(0, 255); }

}  // namespace tarvel
