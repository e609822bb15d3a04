// Control flow: the escapes and the statements that decide what runs and
// how often. Loop bodies and FUNC conditions arrive unevaluated.
#include <cstdint>
#include <limits>

#include "script/engine/builtins.h"
#include "script/engine/control_flow.h"
#include "script/engine/evaluate.h"
#include "script/engine/value_convert.h"

namespace tarvel {

namespace {

// Evaluates args first.. in order. False when "break" left the loop;
// "continue" just ends this pass.
bool RunBody(TWebScript& engine, const TArgList& args, int first) {
  engine.LoopPass();
  try {
    for (int i = first; i < args.Count(); ++i) EvaluateStatement(*args.Items(i));
  } catch (const EBreak&) {
    return false;
  } catch (const EContinue&) {
  }
  return true;
}

// A FUNC condition is evaluated anew for every test; a plain one arrived
// evaluated, once, before the loop.
bool Condition(int pattern, const TArgList& args) {
  if (pattern == 0) {
    TValue v;
    EvaluateInto(*args.Items(0), v);
    return BooleanOf(v);
  }
  return BooleanArg(args, 0);
}

int32_t CounterValue(TExpr& counter) {
  TValue v;
  EvaluateInto(counter, v);
  return IntegerOf(v);
}

}  // namespace

void TExitFunc::Eval(int, const TArgList&, TValue&) { throw EExit(); }

void TBreakFunc::Eval(int, const TArgList&, TValue&) { throw EBreak(); }

void TContinueFunc::Eval(int, const TArgList&, TValue&) { throw EContinue(); }

void TForwardFunc::Eval(int, const TArgList& args, TValue&) { throw EForwardException(TextArg(args, 0)); }

// Patterns: (condition, then), (condition, then, else), (condition).
void TIfFunc::Eval(int pattern, const TArgList& args, TValue&) { RunIf(pattern, args.Value(0), args); }

void RunIf(int pattern, const TValue& condition, const TArgList& args) {
  if (pattern == 2) return;
  if (BooleanOf(condition)) {
    EvaluateStatement(*args.Items(1));
  } else if (pattern == 1) {
    EvaluateStatement(*args.Items(2));
  }
}

void TWhileFunc::Eval(int pattern, const TArgList& args, TValue&) {
  while (Condition(pattern, args) && RunBody(*Engine, args, 1)) {
  }
}

void TRepeatFunc::Eval(int pattern, const TArgList& args, TValue&) {
  while (RunBody(*Engine, args, 1) && !Condition(pattern, args)) {
  }
}

// (counter, start, end, step, body...). The counter is read anew before
// every test, so a body that changes it changes the loop. A counter that
// would step past the integer range has passed the end: the loop ends.
void TForFunc::Eval(int, const TArgList& args, TValue&) {
  TExpr& counter = *args.Items(0);
  const int32_t start = IntegerArg(args, 1), end = IntegerArg(args, 2), step = IntegerArg(args, 3);
  auto inRange = [&](int32_t c) { return step > 0 ? c >= start && c <= end : c <= start && c >= end; };
  AssignTo(counter, TValue(start));
  for (int32_t c = CounterValue(counter); inRange(c);) {
    if (!RunBody(*Engine, args, 4)) return;
    int64_t next = int64_t{CounterValue(counter)} + step;
    if (next > std::numeric_limits<int32_t>::max() || next < std::numeric_limits<int32_t>::min()) return;
    c = static_cast<int32_t>(next);
    AssignTo(counter, TValue(c));  // what was stored is what the next test reads
  }
}

}  // namespace tarvel
