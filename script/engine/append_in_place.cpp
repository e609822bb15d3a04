#include "script/engine/append_in_place.h"

#include <typeinfo>

#include "script/engine/builtins.h"
#include "script/engine/data_item.h"
#include "script/engine/memory_limit.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

constexpr TTypeCode kStringVar = tcString | tcVar;

TDataItem* VariableItem(const TExpr& e) {
  return e.Kind() == TExprKind::Var ? static_cast<const TVarExpr&>(e).Item : nullptr;
}

// A variable whose type and value are STRING: the general call would
// choose the text pattern of "+" for it and keep its type when storing.
bool IsStringVariable(const TDataItem& item) {
  return (item.Type | tcVar) == kStringVar && item.Value.Kind() == TValueKind::String;
}

bool IsStringOperand(const TExpr& e) {
  if (e.Kind() == TExprKind::Const) return static_cast<const TConstExpr&>(e).Value.Kind() == TValueKind::String;
  return IsStringVariable(*VariableItem(e));
}

TFuncExpr& AddCall(const TFuncExpr& set) { return *static_cast<TFuncExpr*>(set.Arg(1)); }

}  // namespace

bool HasAppendShape(const TFuncExpr& set) {
  if (set.ArgCount() != 2 || set.Arg(1)->Kind() != TExprKind::Call) return false;
  TDataItem* target = VariableItem(*set.Arg(0));
  const TFuncExpr& add = AddCall(set);
  if (!target || !add.Func || typeid(*add.Func) != typeid(TAddFunc) || add.ArgCount() != 2) return false;
  const TExpr& operand = *add.Arg(1);
  return VariableItem(*add.Arg(0)) == target && (operand.Kind() == TExprKind::Const || VariableItem(operand));
}

bool AppendInPlace(TFuncExpr& set) {
  // The shape also fits "n := n + 1", so the cheapest test comes first.
  TDataItem& target = *VariableItem(*set.Arg(0));
  if (!IsStringVariable(target)) return false;
  TWebScript& engine = *set.Engine;
  // A hook could change the variables between the checks below and the
  // moments the general call would look at them, or wants the old value.
  if (engine.OnDebug || engine.OnVarChange) return false;
  TFuncExpr& add = AddCall(set);
  if (typeid(target) != typeid(TVariable) || !IsStringOperand(*add.Arg(1))) return false;
  try {
    engine.BeforeCall(add);
    // The operands are read first to last, as the "+" call reads them.
    engine.SetCurrentPos(add.Arg(0)->Pos);
    TValue tail = add.Arg(1)->Eval();  // a copy, in case it is V's own text
    std::string& text = target.Value.MutableString();
    CheckMemory(uint64_t{text.size()} + tail.AsString().size());
    text.append(tail.AsString());
  } catch (...) {
    engine.CallFailed(add);
  }
  return true;
}

}  // namespace tarvel
