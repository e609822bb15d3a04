// The call of a function: typing the arguments, choosing the pattern,
// handing the arguments over, checking the result.
#include <string>

#include "script/engine/call_frame.h"
#include "script/engine/call_patterns.h"
#include "script/engine/control_flow.h"
#include "script/engine/data_item.h"
#include "script/engine/evaluate.h"
#include "script/engine/quick_type.h"
#include "script/engine/script_errors.h"
#include "script/engine/type_of.h"
#include "script/engine/types.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

bool IsHandleConstant(const TExpr& e) {
  const TValue& v = static_cast<const TConstExpr&>(e).Value;
  return v.Kind() == TValueKind::Integer && InHandleRange(v.AsInteger());
}

// A call's type is its declared result; a constant's is fixed unless the
// object bridge may take its integer for a handle; data items change.
bool MayChangeType(const TExpr& e, bool bridged) {
  switch (e.Kind()) {
    case TExprKind::Call: return false;
    case TExprKind::Const: return bridged && IsHandleConstant(e);
    default: return true;
  }
}

[[noreturn]] void BadArguments(const TFunction& f, const TTypes& args) {
  std::string patterns;
  for (const TTypes& p : f.Patterns) patterns += (patterns.empty() ? "" : " ") + p.AsText();
  throw ERTE("Bad arguments for function \"" + f.Name + "\": Arguments: " + args.AsText() +
             " Parameter patterns: " + patterns);
}

// A single pattern gives a precise message; among several, the first that
// fits is taken.
int ChoosePattern(const TFunction& f, const TTypes& args, TTypes& effective) {
  if (f.PatternCount() == 1) {
    f.PatternAt(0).CheckArgs(f.Name, args, effective);
    return 0;
  }
  for (int i = 0; i < f.PatternCount(); ++i)
    if (f.PatternAt(i).Match(args, effective)) return i;
  BadArguments(f, args);
}

// Arguments whose parameter is VAR or FUNC, and constants, go over as they
// are; the others are evaluated before the call into a constant node.
void PlanHandOver(TWebScript* engine, const TArgList& args, const TTypes& effective, TCallFrame& frame) {
  frame.Handed.Clear();
  frame.Evaluated.clear();
  for (int i = 0; i < args.Count(); ++i) {
    TExpr* e = args.Items(i);
    if ((effective.Get(i) & (tcVar | tcFunc)) != 0 || e->Kind() == TExprKind::Const) {
      frame.Handed.Add(e);
      continue;
    }
    if (frame.Slots.size() <= frame.Evaluated.size())
      frame.Slots.push_back(std::make_unique<TConstExpr>(engine, TValue(), e->Pos));
    TConstExpr* slot = frame.Slots[frame.Evaluated.size()].get();
    slot->Pos = e->Pos;
    frame.Evaluated.emplace_back(e, slot);
    frame.Handed.Add(slot);
  }
}

void Choose(TWebScript* engine, const TFunction& f, const TArgList& args, TCallFrame& frame) {
  frame.Invalidate();
  const bool bridged = engine->Bridged();
  TTypes types = ArgumentTypes(args, bridged);
  TTypes effective(types.Count());
  frame.Pattern = ChoosePattern(f, types, effective);
  PlanHandOver(engine, args, effective, frame);
  frame.Checked.clear();
  for (int i = 0; i < types.Count(); ++i)
    if (MayChangeType(*args.Items(i), bridged)) frame.Checked.emplace_back(args.Items(i), types.Get(i));
  frame.ChosenBridged = bridged;
  frame.CachedFunc = &f;
}

bool StillChosen(const TFunction& f, const TCallFrame& frame, bool bridged) {
  if (frame.CachedFunc != &f || frame.ChosenBridged != bridged) return false;
  for (auto& [arg, type] : frame.Checked)
    if (ArgumentType(*arg, bridged) != type) return false;
  return true;
}

// Leaves the frame ready for the next call whatever happened: evaluated
// values let go (large texts and arrays are not kept alive), the frame free
// again.
class TFrameUse {
public:
  explicit TFrameUse(TCallFrame& frame) : Frame_(frame) { Frame_.Busy = true; }
  ~TFrameUse() {
    for (auto& [arg, slot] : Frame_.Evaluated)
      if (slot->Value.Kind() == TValueKind::String || slot->Value.IsArray()) slot->Value.Clear();
    Frame_.Busy = false;
  }
  TFrameUse(const TFrameUse&) = delete;
  TFrameUse& operator=(const TFrameUse&) = delete;

private:
  TCallFrame& Frame_;
};

}  // namespace

TTypes ArgumentTypes(const TArgList& args, bool bridged) {
  TTypes t(args.Count());
  for (int i = 0; i < args.Count(); ++i) t.Set(i, ArgumentType(*args.Items(i), bridged));
  return t;
}

int FindPattern(const TFunction& f, const TTypes& args, TTypes& effective) {
  try {
    return ChoosePattern(f, args, effective);
  } catch (const ERTE&) {
    return -1;
  }
}

void TWebScript::CallWithFrame(TFunction& f, const TArgList& args, TValue& result, TCallFrame& frame) {
  TFrameUse use(frame);
  if (!StillChosen(f, frame, Bridged_)) Choose(this, f, args, frame);
  for (auto& [arg, slot] : frame.Evaluated) EvaluateInto(*arg, slot->Value);
  if (!result.IsEmpty()) result.Clear();
  f.Eval(frame.Pattern, frame.Handed, result);
  f.CheckResult(result, Bridged_);
}

// Here rather than with the other nodes: the whole call path in one place.
TValue TFuncExpr::Eval() {
  TValue result;
  EvalInto(result);
  return result;
}

void TFuncExpr::CallGeneral(TValue& result) {
  if (!Func) throw ERTE("Function " + Name + " is not defined");
  if (!Frame_) Frame_ = std::make_unique<TCallFrame>();
  if (Frame_->Busy) {
    Engine->CallFunction(*Func, Args_, result);  // this node is already being called
  } else {
    Engine->CallWithFrame(*Func, Args_, result, *Frame_);
  }
}

void TWebScript::CallFunction(TFunction& f, const TArgList& args, TValue& result) {
  TFramePool::TLease lease(FramePool_);
  CallWithFrame(f, args, result, lease.Frame());
}

void TWebScript::ThrowStop() { throw EStop(); }

void TWebScript::CallFailed(const TFuncExpr& node) {
  RethrowIfPassing(false);
  try {
    throw;
  } catch (const EStop&) {
    Msgs_.AddRuntime(node.Pos, "Script stopped.");
  } catch (const EForwardException& x) {
    throw EForward(x.Message, node.Pos);
  } catch (const std::exception& x) {
    Msgs_.AddRuntime(node.Pos, x.what());
  }
}

}  // namespace tarvel
