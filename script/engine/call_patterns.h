// How a call sees its arguments before it runs: the type of each argument
// node and the pattern those types choose. The call node and the fast form
// share these, so both choose alike.
#pragma once

#include "script/engine/data_item.h"
#include "script/engine/expr.h"
#include "script/engine/function.h"
#include "script/engine/quick_type.h"
#include "script/engine/types.h"

namespace tarvel {

// The type a call sees for an argument node: a variable adds VAR, an array
// element VAR and ARRAY, a call FUNC; a constant is typed by its value.
// bridged: as TWebScript::Bridged().
[[gnu::always_inline]] inline TTypeCode ArgumentType(const TExpr& e, bool bridged) {
  switch (e.Kind()) {
    case TExprKind::Var: return static_cast<const TVarExpr&>(e).Item->Type | tcVar;
    case TExprKind::Array: return static_cast<const TVarExpr&>(e).Item->Type | tcVar | tcArray;
    case TExprKind::Call: return static_cast<const TFuncExpr&>(e).ResultType | tcFunc;
    case TExprKind::Const: return QuickTypeOf(static_cast<const TConstExpr&>(e).Value, true, bridged);
    case TExprKind::Other: break;
  }
  return e.GetType();
}

TTypes ArgumentTypes(const TArgList& args, bool bridged);

// The pattern a call of f with these argument types takes; effective gets
// how each argument is handed over. -1 when none fits (the call would fail
// with a pattern message).
int FindPattern(const TFunction& f, const TTypes& args, TTypes& effective);

}  // namespace tarvel
