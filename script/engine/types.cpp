/*
 * Keeps an ordered list of type codes and tests an argument list against it as a parameter
 * pattern. Match and CheckArgs walk both lists with two indexes, i for the parameter and j for the
 * argument, and write the type each argument is passed as into effective; Match answers with a
 * bool, CheckArgs throws an error naming the function. Set ignores an index out of range, so
 * effective needs as many entries as args before the call.
 */
#include "script/engine/types.h"

#include <algorithm>

#include "script/engine/script_errors.h"

namespace tarvel {

namespace {
constexpr size_t kInitialRoom = 3;

[[noreturn]] void ExpectsType(std::string_view function, TTypeCode param, TTypeCode arg, int argNumber) {
  throw ERTE("Function " + std::string(function) + " expects type " + TypeText(param) + " instead of type " +
             TypeText(arg) + " at argument " + std::to_string(argNumber));
}
}  // namespace

TTypes::TTypes() { Codes_.reserve(kInitialRoom); }

TTypes::TTypes(std::initializer_list<TTypeCode> codes) {
  Codes_.reserve(std::max(kInitialRoom, codes.size()));
  Codes_.assign(codes);
}

// New entries are 0, which is not tcVoid and is compatible with nothing; a negative count gives an
// empty list.
TTypes::TTypes(int count) {
  Codes_.reserve(std::max(kInitialRoom, size_t(std::max(count, 0))));
  Codes_.resize(size_t(std::max(count, 0)));
}

void TTypes::Grow() {
  // Room grows three codes at a time: lists are short, and pooled lists
  // keep their room.
  if (Codes_.size() == Codes_.capacity()) Codes_.reserve(Codes_.size() + kInitialRoom);
}

void TTypes::Add(TTypeCode code) {
  Grow();
  Codes_.push_back(code);
}

TTypeCode TTypes::Get(int i) const {
  return (i >= 0 && i < Count()) ? Codes_[size_t(i)] : tcVoid;
}

void TTypes::Set(int i, TTypeCode code) {
  if (i >= 0 && i < Count()) Codes_[size_t(i)] = code;
}

void TTypes::Resize(int count) { Codes_.resize(size_t(std::max(count, 0))); }

std::string TTypes::AsText() const {
  std::string text = "(";
  for (size_t i = 0; i < Codes_.size(); ++i) {
    if (i > 0) text += ", ";
    text += TypeText(Codes_[i]);
  }
  return text + ")";
}

bool TTypes::Match(const TTypes& args, TTypes& effective) const {
  int i = 0;
  for (int j = 0; j < args.Count(); ++j) {
    if (i >= Count()) return false;
    TTypeCode p = Get(i), a = args.Get(j);
    if (Compatible(p, a)) {
      effective.Set(j, EffectiveType(p, a));
      // An OPEN parameter stays current and takes each argument that fits, without giving any
      // back: the pattern INTEGER OPEN, INTEGER refuses a single integer.
      if (!IsOpen(p)) ++i;
      continue;
    }
    if (!IsOpen(p)) return false;
    // An OPEN parameter that this argument does not fit: only the next
    // parameter may take it.
    TTypeCode next = Get(i + 1);
    // The count is tested too, because Get past the end yields tcVoid, which a VOID argument would
    // fit.
    if (i + 1 >= Count() || !Compatible(next, a)) return false;
    effective.Set(j, EffectiveType(next, a));
    i += IsOpen(next) ? 1 : 2;
  }
  for (; i < Count(); ++i) {
    if (!IsOpen(Get(i))) return false;
  }
  return true;
}

void TTypes::CheckArgs(std::string_view functionName, const TTypes& args, TTypes& effective) const {
  int i = 0;
  for (int j = 0; j < args.Count(); ++j) {
    if (i >= Count()) throw ERTE("Too many arguments for function " + std::string(functionName) + "!");
    TTypeCode p = Get(i), a = args.Get(j);
    if (Compatible(p, a)) {
      effective.Set(j, EffectiveType(p, a));
      if (!IsOpen(p)) ++i;
      continue;
    }
    if (!IsOpen(p)) ExpectsType(functionName, p, a, j + 1);
    // Past an OPEN parameter the argument does not fit, the following
    // parameters are tried while they are OPEN; the first that fits takes it.
    int k = i + 1;
    // Unlike Match, this can pass over several OPEN parameters: with INTEGER OPEN, STRING OPEN,
    // BOOLEAN, a lone boolean reaches k = 2 and i becomes 3.
    for (;; ++k) {
      if (k >= Count()) ExpectsType(functionName, Get(Count() - 1), a, j + 1);
      if (Compatible(Get(k), a)) break;
      if (!IsOpen(Get(k))) ExpectsType(functionName, Get(k), a, j + 1);
    }
    effective.Set(j, EffectiveType(Get(k), a));
    i = IsOpen(Get(k)) ? k : k + 1;
  }
  for (; i < Count(); ++i) {
    if (!IsOpen(Get(i))) {
      throw ERTE("Not enough arguments for function " + std::string(functionName) + " (" +
                 std::to_string(args.Count()) + " instead of " + std::to_string(Count()) + ").");
    }
  }
}

}  // namespace tarvel
