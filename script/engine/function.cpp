/*
 * Evaluates script functions through a component's event or a per-pattern value operation, and
 * keeps an engine's functions in a table. The pattern number given to a call is a place in the
 * function's pattern list, so the order of adding matters. Lookup bisects the table, so insertion
 * and removal must keep it sorted by name.
 */
#include "script/engine/function.h"

#include <algorithm>

#include "rtl/text.h"
#include "script/engine/quick_type.h"
#include "script/engine/script_errors.h"

namespace tarvel {

TFunction::TFunction(std::string_view name, TTypeCode resultType)
    : Name(UpperCase(name)), ResultType(resultType) {}

TFunction::TFunction(std::string_view name, TTypeCode resultType, std::initializer_list<TTypeCode> firstPattern)
    : TFunction(name, resultType) {
  AddPattern(firstPattern);
}

TFunction::~TFunction() = default;

void TFunction::CheckResultType(const TValue& result, bool bridged) const {
  TTypeCode t = QuickTypeOf(result, true, bridged);
  if ((t & ResultType & tcAll) == 0)
    throw ERTE("Function " + Name + " returns type " + TypeText(t) + " instead of " + TypeText(ResultType));
}

void TFunction::AddPattern(std::initializer_list<TTypeCode> codes) { AddPattern(TTypes(codes)); }

// A duplicate takes no number: adding {4}, {4}, {12} leaves {12} as pattern 1.
void TFunction::AddPattern(const TTypes& pattern) {
  std::string text = pattern.AsText();
  for (const TTypes& p : Patterns)
    if (p.AsText() == text) return;
  AddPatternAlways(pattern);
}

void TFunction::AddPatternAlways(const TTypes& pattern) { Patterns.push_back(pattern); }

void TCompFunction::Eval(int pattern, const TArgList& args, TValue& result) {
  if (!OnEval) throw ERTE("Can't evaluate function " + Name + ". Event OnEval/OnExEval not defined!");
  OnEval(Component, Engine, pattern, args, result);
}

void TValueFunction::Eval(int pattern, const TArgList& args, TValue& result) {
  // Checked before the copy, since a fifth argument would be written past the end of Items.
  if (args.Count() > TValueArgs::kMax) throw ERTE("Too many arguments for function " + Name + "!");
  TValueArgs values{};
  for (int i = 0; i < args.Count(); ++i) values.Items[i] = &args.Value(i);
  ValueOp(pattern)(values, result);
}

TFunctionTable::~TFunctionTable() { Clear(); }

size_t TFunctionTable::LowerBound(std::string_view name) const {
  auto it = std::lower_bound(Items_.begin(), Items_.end(), name,
                             [](const TFunction* f, std::string_view n) { return CompareText(f->Name, n) < 0; });
  return static_cast<size_t>(it - Items_.begin());
}

TFunction* TFunctionTable::Find(std::string_view name) const {
  size_t i = LowerBound(name);
  // LowerBound gives the place for inserting, which may be the end or hold a greater name, so both
  // are checked.
  return i < Items_.size() && CompareText(Items_[i]->Name, name) == 0 ? Items_[i] : nullptr;
}

void TFunctionTable::Insert(std::unique_ptr<TFunction> f) {
  size_t i = LowerBound(f->Name);
  Items_.insert(Items_.begin() + static_cast<std::ptrdiff_t>(i), f.get());
  // Released only after the insertion, so that f is still freed if growing the vector throws.
  f.release();
}

bool TFunctionTable::Remove(const TFunction* f) {
  auto it = std::find(Items_.begin(), Items_.end(), f);
  if (it == Items_.end()) return false;
  Items_.erase(it);
  return true;
}

void TFunctionTable::Clear() {
  std::vector<TFunction*> items;
  // Emptied before the deletes, so a destructor that reaches the table finds no half-freed
  // entries.
  items.swap(Items_);
  for (TFunction* f : items) delete f;
}

}  // namespace tarvel
