#include "script/engine/quick_call.h"

#include <cstdint>
#include <typeinfo>

#include "script/engine/builtins.h"
#include "script/engine/call_frame.h"
#include "script/engine/evaluate.h"

namespace tarvel {

namespace {

// The argument kinds a shortcut knows: a data item, an element of an array
// item, a constant, a call.
enum class TOperand : uint8_t { Var, Element, Const, Call };

bool HandedEvaluated(TTypeCode effective) { return (effective & (tcVar | tcFunc)) == 0; }

}  // namespace

struct TQuickCalls {
  static TExpr& Arg(TFuncExpr& node, int i) { return *node.Args_.Items(i); }
  static const TCallFrame& Frame(const TFuncExpr& node) { return *node.Frame_; }

  // Whether the argument still has the type the choice was made for. An
  // undefined data item is left to the general call, which reports it.
  template <TOperand K>
  static bool Holds(const TExpr& e, TTypeCode chosen) {
    if constexpr (K == TOperand::Var || K == TOperand::Element) {
      const TDataItem& item = *static_cast<const TVarExpr&>(e).Item;
      return item.Type == chosen && !item.IsUndefined();
    }
    return true;
  }

  // The argument's value into out.
  template <TOperand K>
  static void Evaluate(TExpr& e, TValue& out) {
    if constexpr (K == TOperand::Call) {
      static_cast<TFuncExpr&>(e).EvalInto(out);
    } else if constexpr (K == TOperand::Element) {
      out = e.Eval();
    } else {
      EvaluateInto(e, out);
    }
  }

  // Where an argument's value is read from: where it lives when it can be
  // read there (a constant; a defined variable when no code runs before
  // the value is used), else a value of the slot's own.
  template <TOperand K, bool InPlace = K == TOperand::Const>
  struct TSlot {
    const TValue* Get(TExpr& e) {
      Evaluate<K>(e, Value);
      return &Value;
    }
    TValue Value;
  };
  template <TOperand K>
    requires(K == TOperand::Const || K == TOperand::Var)
  struct TSlot<K, true> {
    static const TValue* Get(TExpr& e) {
      if constexpr (K == TOperand::Const) {
        return &static_cast<TConstExpr&>(e).Value;
      } else {
        const TDataItem& item = *static_cast<TVarExpr&>(e).Item;
        // Holds saw it defined, but a call among the arguments before it
        // may have run host code since; evaluating reports it then.
        if (item.IsUndefined()) e.Eval();
        e.Engine->SetCurrentPos(e.Pos);
        return &item.Value;
      }
    }
  };

  // The function's result check, with the kinds that pass it known.
  // An integer in the handle range may be an object or a class: the full
  // check types it.
  static void CheckResult(const TFuncExpr& node, uint8_t resultKinds, const TValue& result) {
    if (((resultKinds >> static_cast<int>(result.Kind())) & 1) == 0 ||
        (result.Kind() == TValueKind::Integer && InHandleRange(result.AsInteger())))
      node.Func->CheckResult(result, node.Engine->Bridged());
  }

  // Whether a variable read in place is safe from what the next argument
  // does: only constants and variables run no code.
  static constexpr bool RunsNoCode(TOperand k) { return k == TOperand::Var || k == TOperand::Const; }

  template <TOperand A>
  static bool Values1(TFuncExpr& node, TValue& result) {
    const TCallFrame& frame = Frame(node);
    if (!Holds<A>(Arg(node, 0), frame.QuickType[0])) return false;
    const TValueOp op = frame.QuickOp;
    const uint8_t resultKinds = frame.QuickResultKinds;
    TSlot<A, A != TOperand::Call && A != TOperand::Element> a;
    TValueArgs args{{a.Get(Arg(node, 0))}};
    op(args, result);
    CheckResult(node, resultKinds, result);
    return true;
  }

  template <TOperand A, TOperand B>
  static bool Values2(TFuncExpr& node, TValue& result) {
    const TCallFrame& frame = Frame(node);
    if (!Holds<A>(Arg(node, 0), frame.QuickType[0]) ||
        !Holds<B>(Arg(node, 1), frame.QuickType[1]))
      return false;
    const TValueOp op = frame.QuickOp;
    const uint8_t resultKinds = frame.QuickResultKinds;
    TSlot<A, RunsNoCode(A) && RunsNoCode(B)> a;
    TSlot<B, RunsNoCode(B)> b;
    // Braced lists are evaluated left to right.
    TValueArgs args{{a.Get(Arg(node, 0)), b.Get(Arg(node, 1))}};
    op(args, result);
    CheckResult(node, resultKinds, result);
    return true;
  }

  // Three arguments of any kinds.
  static bool Values3(TFuncExpr& node, TValue& result) {
    const TCallFrame& frame = Frame(node);
    for (int i = 0; i < 3; ++i) {
      const TExpr& e = Arg(node, i);
      if ((e.Kind() == TExprKind::Var || e.Kind() == TExprKind::Array) &&
          !Holds<TOperand::Var>(e, frame.QuickType[static_cast<size_t>(i)]))
        return false;
    }
    const TValueOp op = frame.QuickOp;
    const uint8_t resultKinds = frame.QuickResultKinds;
    TValue values[3];
    for (int i = 0; i < 3; ++i) EvaluateInto(Arg(node, i), values[i]);
    TValueArgs args{{&values[0], &values[1], &values[2]}};
    op(args, result);
    CheckResult(node, resultKinds, result);
    return true;
  }

  // SET: the target (a variable or an element) takes the value.
  template <TOperand V, TOperand Target>
  static bool Set(TFuncExpr& node, TValue&) {
    const TCallFrame& frame = Frame(node);
    TExpr& target = Arg(node, 0);
    TExpr& source = Arg(node, 1);
    if (!Holds<Target>(target, frame.QuickType[0]) || !Holds<V>(source, frame.QuickType[1]))
      return false;
    TValue value;
    Evaluate<V>(source, value);
    if constexpr (Target == TOperand::Var) {
      static_cast<TVarExpr&>(target).AssignValue(std::move(value));
    } else {
      target.Assign(std::move(value));
    }
    return true;
  }

  // IF: the branches go over as they are.
  template <TOperand C>
  static bool If(TFuncExpr& node, TValue&) {
    const TCallFrame& frame = Frame(node);
    if (!Holds<C>(Arg(node, 0), frame.QuickType[0])) return false;
    const int pattern = frame.Pattern;
    TSlot<C, RunsNoCode(C)> condition;
    RunIf(pattern, *condition.Get(Arg(node, 0)), node.Args_);
    return true;
  }

  // make's instantiation for the kind k: make.operator()<k>().
  template <class Make>
  static TQuickRun ForKind(TOperand k, Make make) {
    switch (k) {
      case TOperand::Var: return make.template operator()<TOperand::Var>();
      case TOperand::Element: return make.template operator()<TOperand::Element>();
      case TOperand::Const: return make.template operator()<TOperand::Const>();
      case TOperand::Call: return make.template operator()<TOperand::Call>();
    }
    return nullptr;
  }

  // The kinds of value that pass f's result check (as bits by kind): no
  // value, and the scalars whose type f's result type names. Arrays take
  // the full check. Worked out once per choice, so that a call tests one
  // bit (5 % of a tight loop's instructions against the full check).
  static uint8_t ResultKinds(const TFunction& f) {
    uint8_t kinds = 1u << static_cast<int>(TValueKind::Empty);
    for (TValueKind k : {TValueKind::Integer, TValueKind::Float, TValueKind::Boolean, TValueKind::String})
      if ((TypeCodeOfKind(k) & f.ResultType & tcAll) != 0) kinds |= static_cast<uint8_t>(1u << static_cast<int>(k));
    return kinds;
  }

  static void Plan(const TFunction& f, const TArgList& args, const TTypes& effective, TCallFrame& frame) {
    frame.QuickRun = nullptr;
    const int n = args.Count();
    if (n > TCallFrame::kMaxQuickArgs) return;
    TOperand kinds[TCallFrame::kMaxQuickArgs] = {};
    bool allEvaluated = true;
    for (int i = 0; i < n; ++i) {
      const TExpr& e = *args.Items(i);
      const size_t place = static_cast<size_t>(i);
      switch (e.Kind()) {
        case TExprKind::Var: kinds[place] = TOperand::Var; break;
        case TExprKind::Array: kinds[place] = TOperand::Element; break;
        case TExprKind::Const: kinds[place] = TOperand::Const; break;
        case TExprKind::Call: kinds[place] = TOperand::Call; break;
        case TExprKind::Other: return;
      }
      const bool item = e.Kind() == TExprKind::Var || e.Kind() == TExprKind::Array;
      frame.QuickType[place] = item ? static_cast<const TVarExpr&>(e).Item->Type : tcVoid;
      allEvaluated = allEvaluated && HandedEvaluated(effective.Get(i));
    }
    if (TValueOp op = f.ValueOp(frame.Pattern); op && allEvaluated && n > 0) {
      frame.QuickOp = op;
      frame.QuickResultKinds = ResultKinds(f);
      const TOperand second = kinds[1];
      if (n == 1) frame.QuickRun = ForKind(kinds[0], []<TOperand A>() { return &Values1<A>; });
      if (n == 2)
        frame.QuickRun = ForKind(kinds[0], [second]<TOperand A>() {
          return ForKind(second, []<TOperand B>() { return &Values2<A, B>; });
        });
      if (n == 3) frame.QuickRun = &Values3;
    } else if (typeid(f) == typeid(TSetFunc) && n == 2 && !HandedEvaluated(effective.Get(0)) &&
               HandedEvaluated(effective.Get(1))) {
      if (kinds[0] == TOperand::Var)
        frame.QuickRun = ForKind(kinds[1], []<TOperand V>() { return &Set<V, TOperand::Var>; });
      if (kinds[0] == TOperand::Element)
        frame.QuickRun = ForKind(kinds[1], []<TOperand V>() { return &Set<V, TOperand::Element>; });
    } else if (typeid(f) == typeid(TIfFunc) && n >= 1 && HandedEvaluated(effective.Get(0))) {
      frame.QuickRun = ForKind(kinds[0], []<TOperand C>() { return &If<C>; });
    }
  }
};

void PlanQuick(const TFunction& f, const TArgList& args, const TTypes& effective, TCallFrame& frame) {
  TQuickCalls::Plan(f, args, effective, frame);
}

}  // namespace tarvel
