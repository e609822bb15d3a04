// Type codes: a type is a set of bits. Bits 0 to 6 are the base types,
// bits 7 to 10 modifiers. Functions declare their parameters and results
// with these codes, and every call tests its arguments against them.
#pragma once

#include <cstdint>
#include <string>

namespace tarvel {

using TTypeCode = int32_t;

inline constexpr TTypeCode tcVoid = 1;      // no value: no result, or not yet assigned
inline constexpr TTypeCode tcBoolean = 2;
inline constexpr TTypeCode tcInteger = 4;   // 32-bit signed
inline constexpr TTypeCode tcFloat = 8;     // 64-bit
inline constexpr TTypeCode tcString = 16;
inline constexpr TTypeCode tcObject = 32;   // an integer handle of a host object
inline constexpr TTypeCode tcClass = 64;    // an integer handle of a host class
// Modifiers.
inline constexpr TTypeCode tcVar = 128;     // passed unevaluated, read or assigned by the function
inline constexpr TTypeCode tcArray = 256;
inline constexpr TTypeCode tcFunc = 512;    // an expression passed unevaluated
inline constexpr TTypeCode tcOpen = 1024;   // in a pattern: any number of arguments, also none
// Combinations with names of their own.
inline constexpr TTypeCode tcMult = tcInteger | tcFloat;             // 12
inline constexpr TTypeCode tcAdd = tcInteger | tcFloat | tcString;   // 28
inline constexpr TTypeCode tcAll = 127;                              // every base type
// The modifiers that an argument must have when the parameter asks for them.
inline constexpr TTypeCode tcPassModifiers = tcVar | tcArray | tcFunc;  // 896

// The names of the base bits in the order VOID, INTEGER, FLOAT, STRING,
// BOOLEAN, OBJECT, CLASS joined with "/", preceded by "ARRAY ", "VAR " and
// "FUNC " for those modifiers and followed by " OPEN" (1663 gives
// "FUNC VOID/INTEGER/FLOAT/STRING/BOOLEAN/OBJECT/CLASS OPEN").
std::string TypeText(TTypeCode code);

// Whether an argument of type arg may stand for a parameter of type param
// (whose OPEN bit does not count): they share a base bit, and arg has every
// VAR, ARRAY and FUNC bit that param has.
constexpr bool Compatible(TTypeCode param, TTypeCode arg) {
  param &= ~tcOpen;
  return (param & arg & tcAll) != 0 && (param & tcPassModifiers & ~arg) == 0;
}

// How a passing argument is handed over: its base bits with those of the
// modifiers VAR, ARRAY and FUNC that the parameter asks for.
constexpr TTypeCode EffectiveType(TTypeCode param, TTypeCode arg) {
  return arg & ((param & tcPassModifiers) | tcAll);
}

constexpr bool IsOpen(TTypeCode code) { return (code & tcOpen) != 0; }

}  // namespace tarvel
