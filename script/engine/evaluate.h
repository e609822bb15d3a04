// Evaluating a node where a run spends its time: the argument of a call,
// the statement of a loop body. The common node kinds are read without the
// virtual call and without an extra copy of the value.
#pragma once

#include "script/engine/call_frame.h"
#include "script/engine/data_item.h"
#include "script/engine/expr.h"
#include "script/engine/type_of.h"
#include "script/engine/web_script.h"

namespace tarvel {

inline void TFuncExpr::EvalInto(TValue& result) {
  if (!result.IsEmpty()) result.Clear();
  try {
    Engine->BeforeCall(*this);
    CallGeneral(result);
  } catch (...) {
    Engine->CallFailed(*this);
  }
}

// The node's value into out: what out = e.Eval() gives.
inline void EvaluateInto(TExpr& e, TValue& out) {
  switch (e.Kind()) {
    case TExprKind::Call: return static_cast<TFuncExpr&>(e).EvalInto(out);
    case TExprKind::Var: {
      const TDataItem& item = *static_cast<TVarExpr&>(e).Item;
      if (item.IsUndefined()) break;  // Eval reports it
      e.Engine->SetCurrentPos(e.Pos);
      out = item.Value;
      return;
    }
    case TExprKind::Const: out = static_cast<TConstExpr&>(e).Value; return;
    default: break;
  }
  out = e.Eval();
}

inline void TVarExpr::AssignValue(TValue&& v) {
  const TValueKind kind = v.Kind();
  // With an object bridge, an integer in the handle range may change the
  // variable's type (OBJECT, CLASS): the general assignment types it.
  if (PlainVariable_ && kind == Item->Value.Kind() && kind != TValueKind::Array && !Engine->OnVarChange &&
      !(kind == TValueKind::Integer && InHandleRange(v.AsInteger()) && Engine->Bridged())) {
    // What Assign does for this case: the checks pass, the type stays.
    const TTypeCode t = TypeCodeOfKind(kind);
    if ((Item->Type & t) != 0 && !Item->IsUndefined()) {
      Item->Value = std::move(v);
      Item->Type = t | tcVar;
      return;
    }
  }
  Assign(std::move(v));
}

// Stores v through a variable or array element node.
inline void AssignTo(TExpr& target, TValue&& v) {
  if (target.Kind() == TExprKind::Var) {
    static_cast<TVarExpr&>(target).AssignValue(std::move(v));
  } else {
    target.Assign(std::move(v));
  }
}

// Runs the node for what it does, dropping its value.
inline void EvaluateStatement(TExpr& e) {
  TValue ignored;
  EvaluateInto(e, ignored);
}

}  // namespace tarvel
