// Running the fast form: the control program's loop and the segments'
// instructions.
//
// Failures are reported as the tree reports them: at the node the tree
// would have been evaluating, with the same text. Stop requests and the
// time-out are looked at on every loop pass; statements that run through
// the tree look at them on every call, as the tree does.
#include <limits>
#include <string>

#include "script/engine/builtins.h"
#include "script/engine/call_patterns.h"
#include "script/engine/control_flow.h"
#include "script/engine/data_item.h"
#include "script/engine/evaluate.h"
#include "script/engine/fast_code.h"
#include "script/engine/memory_limit.h"
#include "script/engine/script_errors.h"
#include "script/engine/value_convert.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

constexpr const char* kIntegerOverflow = "Integer overflow";
constexpr const char* kDivisionByZero = "Division by zero";

// How many times a segment is built again after its guard failed before
// its statement stays with the tree: a variable's type changes once, when
// it is first assigned, so more builds mean a segment that keeps changing.
constexpr int kMaxBuilds = 8;

// Inside a catch handler: the failure of node as the tree's call node
// records it (control flow passes on).
[[noreturn]] void Fail(TWebScript& engine, const TExpr& node) {
  RethrowIfPassing(false);
  try {
    throw;
  } catch (const EStop&) {
    engine.Msgs().AddRuntime(node.Pos, "Script stopped.");
  } catch (const EForwardException& x) {
    throw EForward(x.Message, node.Pos);
  } catch (const std::exception& x) {
    engine.Msgs().AddRuntime(node.Pos, x.what());
  }
  throw;  // not reached: AddRuntime raises
}

double Number(const TValue& v) { return v.Kind() == TValueKind::Integer ? v.AsInteger() : v.AsFloat(); }

template <class T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The relations in the order of the instruction lists: < > <= >= = <>.
bool Holds(int relation, int order) {
  switch (relation) {
    case 0: return order < 0;
    case 1: return order > 0;
    case 2: return order <= 0;
    case 3: return order >= 0;
    case 4: return order == 0;
    default: return order != 0;
  }
}

int RelationOf(TFastOp op, TFastOp first) { return static_cast<int>(op) - static_cast<int>(first); }

class TSegmentRunner {
public:
  TSegmentRunner(TWebScript& engine, TFastSegment& segment)
      : Engine_(engine), S_(segment), Bridged_(engine.Bridged()) {}

  // Whether the segment's guard holds, building it again when not; false
  // leaves the statement to the tree.
  static bool Ready(TWebScript& engine, TFastSegment& s) {
    if (s.Busy) return false;
    if (s.Built && s.Bridged == engine.Bridged()) {
      bool holds = true;
      for (const auto& [item, type] : s.Guards) holds &= item->Type == type;
      if (holds) return true;
    }
    return s.Builds < kMaxBuilds && BuildSegment(engine, s);
  }

  void Run() {
    const TFastInstr* const begin = S_.Code.data();
    const TFastInstr* ip = begin;
    const TFastInstr* const end = ip + S_.Code.size();
    struct TBusy {
      TFastSegment& S;
      explicit TBusy(TFastSegment& s) : S(s) { S.Busy = true; }
      ~TBusy() { S.Busy = false; }
    } busy(S_);
    try {
      for (; ip != end; ++ip) Step(*ip);
    } catch (...) {
      if (!S_.Group.empty()) Engine_.SetCurrentPos(FailingStatement(static_cast<uint32_t>(ip - begin)).Pos);
      Fail(Engine_, *ip->Node);
    }
  }

private:
  // In a group, the statement the instruction at offset belongs to: the
  // place the run is at, as if the statements had run one by one.
  const TFuncExpr& FailingStatement(uint32_t offset) const {
    size_t k = 0;
    while (k + 1 < S_.Starts.size() && S_.Starts[k + 1] <= offset) ++k;
    return *S_.Group[k];
  }

  void CheckInteger(const TFastInstr& i, int32_t r) {
    // With an object bridge, an integer may be taken for a handle; the
    // full result check types it.
    if (Bridged_ && InHandleRange(r))
      static_cast<const TFuncExpr*>(i.Node)->Func->CheckResult(*i.Dst, true);
  }

  template <class Op>
  void IntegerArith(const TFastInstr& i, Op op) {
    int32_t r = 0;
    if (op(i.A->AsInteger(), i.B->AsInteger(), &r)) throw ERTE(kIntegerOverflow);
    *i.Dst = TValue(r);
    CheckInteger(i, r);
  }

  [[gnu::always_inline]] void Step(const TFastInstr& i) {
    using O = TFastOp;
    switch (i.Op) {
      case O::AddII: return IntegerArith(i, [](int32_t a, int32_t b, int32_t* r) { return __builtin_add_overflow(a, b, r); });
      case O::SubII: return IntegerArith(i, [](int32_t a, int32_t b, int32_t* r) { return __builtin_sub_overflow(a, b, r); });
      case O::MulII: return IntegerArith(i, [](int32_t a, int32_t b, int32_t* r) { return __builtin_mul_overflow(a, b, r); });
      case O::DivII: {
        const int32_t n = i.A->AsInteger(), d = i.B->AsInteger();
        if (d == 0) throw ERTE(kDivisionByZero);
        if (n == std::numeric_limits<int32_t>::min() && d == -1) throw ERTE(kIntegerOverflow);
        *i.Dst = TValue(n / d);
        return CheckInteger(i, n / d);
      }
      case O::ModII: {
        const int32_t n = i.A->AsInteger(), d = i.B->AsInteger();
        if (d == 0) throw ERTE(kDivisionByZero);
        const int32_t r = d == -1 ? 0 : n % d;
        *i.Dst = TValue(r);
        return CheckInteger(i, r);
      }
      case O::NegI: {
        const int32_t n = i.A->AsInteger();
        if (n == std::numeric_limits<int32_t>::min()) throw ERTE(kIntegerOverflow);
        *i.Dst = TValue(-n);
        return CheckInteger(i, -n);
      }
      case O::AddNN: *i.Dst = TValue(Number(*i.A) + Number(*i.B)); return;
      case O::SubNN: *i.Dst = TValue(Number(*i.A) - Number(*i.B)); return;
      case O::MulNN: *i.Dst = TValue(Number(*i.A) * Number(*i.B)); return;
      case O::DivideNN: {
        const double d = Number(*i.B);
        if (d == 0) throw ERTE(kDivisionByZero);
        *i.Dst = TValue(Number(*i.A) / d);
        return;
      }
      case O::NegF: *i.Dst = TValue(-i.A->AsFloat()); return;
      case O::LtII: *i.Dst = TValue(i.A->AsInteger() < i.B->AsInteger()); return;
      case O::GtII: *i.Dst = TValue(i.A->AsInteger() > i.B->AsInteger()); return;
      case O::LeII: *i.Dst = TValue(i.A->AsInteger() <= i.B->AsInteger()); return;
      case O::GeII: *i.Dst = TValue(i.A->AsInteger() >= i.B->AsInteger()); return;
      case O::EqII: *i.Dst = TValue(i.A->AsInteger() == i.B->AsInteger()); return;
      case O::NeII: *i.Dst = TValue(i.A->AsInteger() != i.B->AsInteger()); return;
      case O::LtNN: case O::GtNN: case O::LeNN: case O::GeNN: case O::EqNN: case O::NeNN:
        // As the comparison orders them: NaN is neither below nor above.
        *i.Dst = TValue(Holds(RelationOf(i.Op, O::LtNN), Order(Number(*i.A), Number(*i.B))));
        return;
      case O::LtSS: case O::GtSS: case O::LeSS: case O::GeSS: case O::EqSS: case O::NeSS:
        *i.Dst = TValue(Holds(RelationOf(i.Op, O::LtSS), Order(i.A->AsString().compare(i.B->AsString()), 0)));
        return;
      case O::JoinSS: {
        std::string text(i.A->AsString());
        CheckMemory(uint64_t{text.size()} + i.B->AsString().size());
        text.append(i.B->AsString());
        *i.Dst = TValue(std::move(text));
        return;
      }
      case O::LengthS: {
        // The text of a value of any kind, as length reads it.
        const size_t length = i.A->Kind() == TValueKind::String ? i.A->AsString().size() : ValueToText(*i.A).size();
        if (length > size_t(std::numeric_limits<int32_t>::max())) throw ERTE("Length beyond the integer range");
        *i.Dst = TValue(static_cast<int32_t>(length));
        return;
      }
      case O::ValueCall: {
        TValueArgs args{{i.A, i.B, i.C, i.D}};
        i.Dst->Clear();
        i.Fn(args, *i.Dst);
        static_cast<const TFuncExpr*>(i.Node)->Func->CheckResult(*i.Dst, Bridged_);
        return;
      }
      case O::ArrCheck: return static_cast<const TArrayExpr*>(i.Target)->CheckShape();
      case O::ArrGet: return GetElement(i);
      case O::Store: {
        TValue v = i.Dst ? std::move(*i.Dst) : *i.A;
        return static_cast<TVarExpr*>(i.Target)->AssignValue(std::move(v));
      }
      case O::StoreSame:
        if (i.Dst) {
          i.Item->Value = std::move(*i.Dst);
        } else {
          i.Item->Value = *i.A;
        }
        return;
      case O::Append: return Append(i);
      case O::ArrStore: {
        TValue v = i.Dst ? std::move(*i.Dst) : *i.A;
        return i.Target->Assign(std::move(v));
      }
      case O::IncI: {
        int32_t r = 0;
        const int32_t a = i.Item->Value.AsInteger(), b = i.A->AsInteger();
        if (i.Flag ? __builtin_sub_overflow(a, b, &r) : __builtin_add_overflow(a, b, &r)) throw ERTE(kIntegerOverflow);
        i.Item->Value = TValue(r);
        return;
      }
      case O::SendOut: return SendOut(i);
      case O::HostCall: return HostCall(S_.Calls[i.First], *i.Dst);
      case O::Copy: *i.Dst = *i.A; return;
    }
  }

  void HostCall(TFastCall& call, TValue& result) {
    TFuncExpr& node = *call.Node;
    // Host code ran since the segment was built: it may have written the
    // output, or switched it.
    Out_ = nullptr;
    for (const auto& [item, type] : call.Recheck)
      if (item->Type != type) return node.EvalInto(result);  // the tree chooses again
    // The arguments let go when the call ends, as a call node's frame lets
    // them go: large texts and arrays are not kept alive.
    struct TRelease {
      TFastCall& Call;
      ~TRelease() {
        for (const TFastCall::TFill& f : Call.Fills)
          if (f.Slot->Value.Kind() == TValueKind::String || f.Slot->Value.IsArray()) f.Slot->Value.Clear();
      }
    } release{call};
    for (const TFastCall::TFill& f : call.Fills)
      f.Slot->Value = f.Reg ? std::move(*f.Reg) : *f.From;
    Engine_.BeforeCall(node);
    result.Clear();
    node.Func->Eval(call.Pattern, call.Args, result);
    node.Func->CheckResult(result, Bridged_);
  }

  void GetElement(const TFastInstr& i) {
    int32_t indexes[8];
    const TValue* const* ops = S_.Operands.data() + i.First;
    for (int d = 0; d < i.Count; ++d) indexes[d] = IntegerOf(*ops[d]);
    const TArray& array = i.Item->Value.AsArray();
    *i.Dst = array.Element(array.FlatPlace(std::span<const int32_t>(indexes, i.Count)));
  }

  void Append(const TFastInstr& i) {
    const TValue& tail = *i.A;
    if (&tail == &i.Item->Value) {
      // V := V + V: the tail is a copy of what V held.
      TValue copy = tail;
      return AppendText(i, copy);
    }
    AppendText(i, tail);
  }

  static void AppendText(const TFastInstr& i, const TValue& tail) {
    std::string& text = i.Item->Value.MutableString();
    if (tail.Kind() == TValueKind::String) {
      CheckMemory(uint64_t{text.size()} + tail.AsString().size());
      text.append(tail.AsString());
      return;
    }
    const size_t before = text.size();
    try {
      AppendValueText(text, tail);
    } catch (...) {
      text.resize(before);
      throw;
    }
  }

  // The active output, looked up once a run and again after each host
  // call: nothing else in a segment can switch it.
  std::string& Output() {
    if (!Out_) Out_ = &Engine_.OutputText(Engine_.ActiveOutputIndex());
    return *Out_;
  }

  void SendOut(const TFastInstr& i) {
    std::string& out = Output();
    const size_t before = out.size();
    const TValue* const* ops = S_.Operands.data() + i.First;
    try {
      for (int k = 0; k < i.Count; ++k) AppendValueText(out, *ops[k]);
    } catch (...) {
      out.resize(before);
      throw;
    }
    if (i.Flag) out += "\r\n";
  }

  TWebScript& Engine_;
  TFastSegment& S_;
  const bool Bridged_;
  std::string* Out_ = nullptr;
};

class TControlRunner {
public:
  TControlRunner(TWebScript& engine, TFastProgram& program) : Engine_(engine), P_(program) {}

  // The loop of the control program. Control flow raised by statements
  // that run through the tree lands at the instruction that ran them.
  void Run() {
    int32_t pc = 0;
    for (;;) {
      try {
        RunFrom(pc);
        return;
      } catch (const EBreak&) {
        const TCtrlInstr& i = P_.Code[size_t(pc)];
        if (i.Break < 0) throw;
        pc = i.Break;
      } catch (const EContinue&) {
        const TCtrlInstr& i = P_.Code[size_t(pc)];
        if (i.Continue < 0) throw;
        pc = i.Continue;
      } catch (const EStop&) {
        Engine_.Msgs().AddRuntime(P_.Code[size_t(pc)].Node->Pos, "Script stopped.");
      }
    }
  }

private:
  void RunFrom(int32_t& pc) {
    const TCtrlInstr* const code = P_.Code.data();
    const int32_t size = static_cast<int32_t>(P_.Code.size());
    while (pc < size) {
      const TCtrlInstr& i = code[pc];
      switch (i.Op) {
        case TCtrlOp::Tree: {
          TValue ignored;
          i.Node->EvalInto(ignored);
          ++pc;
          break;
        }
        case TCtrlOp::Stmt:
          // The place a time-out found on the next loop pass reports.
          Engine_.SetCurrentPos(i.Node->Pos);
          Statement(Segment(i));
          ++pc;
          break;
        case TCtrlOp::Cond: pc = Truth(i, Condition(Segment(i))) == i.JumpWhen ? i.Target : pc + 1; break;
        case TCtrlOp::Test: pc = Truth(i, *Segment(i).Last) == i.JumpWhen ? i.Target : pc + 1; break;
        case TCtrlOp::Jump: pc = i.Target; break;
        case TCtrlOp::Loop:
          Engine_.LoopPass();
          pc = i.Target;
          break;
        case TCtrlOp::ForEnter: pc = ForEnter(i) ? pc + 1 : i.Target; break;
        case TCtrlOp::ForTest: pc = ForTest(i) ? pc + 1 : i.Target; break;
        case TCtrlOp::ForStep:
          if (!ForStep(i)) {
            pc = i.Target;
            break;
          }
          if (!ForTest(i)) {
            pc = i.Target;
            break;
          }
          Engine_.LoopPass();  // as a pass of the tree's loop begins
          pc = i.Top;
          break;
        case TCtrlOp::Exit: pc = size; break;
        case TCtrlOp::Mark: Engine_.SetCurrentPos(i.Node->Pos); ++pc; break;
      }
    }
  }

  TFastSegment& Segment(const TCtrlInstr& i) { return *P_.Segments[size_t(i.Seg)]; }

  void Statement(TFastSegment& s) {
    if (s.Kind == TFastSegment::TKind::Condition) {
      Condition(s);
    } else if (TSegmentRunner::Ready(Engine_, s)) {
      TSegmentRunner(Engine_, s).Run();
    } else if (!s.Group.empty()) {
      for (const std::unique_ptr<TFastSegment>& part : s.Parts) {
        Engine_.SetCurrentPos(part->Node->Pos);
        try {
          Statement(*part);
        } catch (const EStop&) {  // reported where it stopped, as Run reports a statement's
          Engine_.Msgs().AddRuntime(part->Node->Pos, "Script stopped.");
        }
      }
    } else {
      TValue ignored;
      s.Node->EvalInto(ignored);
    }
  }

  const TValue& Condition(TFastSegment& s) {
    if (TSegmentRunner::Ready(Engine_, s)) {
      TSegmentRunner(Engine_, s).Run();
      s.Last = s.Result;
    } else {
      EvaluateInto(*s.Cond, s.Fallback);
      s.Last = &s.Fallback;
    }
    return *s.Last;
  }

  // A condition's value as the statement reads it; a failure to convert
  // is the statement's.
  bool Truth(const TCtrlInstr& i, const TValue& v) {
    if (v.Kind() == TValueKind::Boolean) return v.AsBoolean();
    try {
      return BooleanOf(v);
    } catch (...) {
      Fail(Engine_, *i.Node);
    }
  }

  // FOR's pattern is chosen again only when the types of the items among
  // its arguments have changed.
  bool ForFits(TForSlot& f, const TFuncExpr& node) {
    const bool bridged = Engine_.Bridged();
    if (f.Checked && f.Bridged == bridged) {
      bool holds = true;
      for (const auto& [item, type] : f.Guards) holds &= item->Type == type;
      if (holds) return true;
    }
    f.Guards.clear();
    for (int a = 0; a < node.ArgCount(); ++a) {
      const TExpr& arg = *node.Arg(a);
      if (arg.Kind() == TExprKind::Var || arg.Kind() == TExprKind::Array) {
        TDataItem* item = static_cast<const TVarExpr&>(arg).Item;
        f.Guards.emplace_back(item, item->Type);
      }
    }
    TTypes types = ArgumentTypes(node.Args(), bridged);
    TTypes effective(types.Count());
    f.Checked = FindPattern(*node.Func, types, effective) == 0;
    f.Bridged = bridged;
    return f.Checked;
  }

  int32_t Counter(const TForSlot& f, const TFuncExpr& node) {
    const TValue& v = f.Counter->Item->Value;
    if (v.Kind() == TValueKind::Integer && !f.Counter->Item->IsUndefined()) return v.AsInteger();
    TValue value;
    EvaluateInto(*f.Counter, value);
    try {
      return IntegerOf(value);
    } catch (...) {
      Fail(Engine_, node);
    }
  }

  // (counter, start, end, step, body...): start, end and step once, then
  // the counter takes the start. A call that does not fit runs, and fails,
  // in the tree.
  bool ForEnter(const TCtrlInstr& i) {
    TForSlot& f = P_.Fors[size_t(i.Slot)];
    TFuncExpr& node = *i.Node;
    if (!ForFits(f, node)) {
      TValue ignored;
      node.EvalInto(ignored);
      return false;
    }
    TValue bounds[3];
    for (int a = 0; a < 3; ++a) EvaluateInto(*node.Arg(a + 1), bounds[a]);
    try {
      f.Start = IntegerOf(bounds[0]);
      f.End = IntegerOf(bounds[1]);
      f.Step = IntegerOf(bounds[2]);
      f.Counter->AssignValue(TValue(f.Start));
    } catch (...) {
      Fail(Engine_, node);
    }
    f.Current = Counter(f, node);
    return true;
  }

  bool ForTest(const TCtrlInstr& i) {
    const TForSlot& f = P_.Fors[size_t(i.Slot)];
    const int32_t c = f.Current;
    return f.Step > 0 ? c >= f.Start && c <= f.End : c <= f.Start && c >= f.End;
  }

  // A counter that would step past the integer range has passed the end.
  bool ForStep(const TCtrlInstr& i) {
    TForSlot& f = P_.Fors[size_t(i.Slot)];
    const int64_t next = int64_t{Counter(f, *i.Node)} + f.Step;
    if (next > std::numeric_limits<int32_t>::max() || next < std::numeric_limits<int32_t>::min()) return false;
    f.Current = static_cast<int32_t>(next);
    try {
      f.Counter->AssignValue(TValue(f.Current));
    } catch (...) {
      Fail(Engine_, *i.Node);
    }
    return true;
  }

  TWebScript& Engine_;
  TFastProgram& P_;
};

}  // namespace

void RunFastForm(TWebScript& engine, TFastProgram& program) { TControlRunner(engine, program).Run(); }

}  // namespace tarvel
