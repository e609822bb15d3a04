// Building a segment: one statement or condition of the tree turned into
// register instructions, for the variable types it meets now.
//
// Every call in the segment chooses its pattern here, exactly as the call
// node would (call_patterns.h), from the same argument types; the guard
// keeps the types of every variable the choices read. A call becomes a
// typed instruction where the kinds of its operands are known, else a call
// of the function's value operation, a host method a host call. Anything
// else (any other function, an argument passed as VAR or FUNC, an
// undefined variable) leaves the statement to the tree, as does an order
// that a host call would make unsafe (fast_code.h).
#include <typeinfo>

#include "script/engine/builtins.h"
#include "script/engine/call_patterns.h"
#include "script/engine/data_item.h"
#include "script/engine/fast_code.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

// What is known of an operand's kind before it is computed.
enum class TKnown : uint8_t { Unknown, Integer, Float, String, Boolean };

struct TOperand {
  const TValue* Value = nullptr;
  TKnown Kind = TKnown::Unknown;
  TValue* Reg = nullptr;  // the register that holds it, if any: its value may be moved away
  // A variable read in place, how many host calls the segment had made
  // when the tree would have read it, and where the code was then.
  TDataItem* Var = nullptr;
  const TExpr* VarNode = nullptr;
  int CallsBefore = 0;
  size_t CodeAt = 0;
  size_t Fill = 0;  // a host call's argument: its place in the call's fills
};

TKnown KnownOfKind(TValueKind k) {
  switch (k) {
    case TValueKind::Integer: return TKnown::Integer;
    case TValueKind::Float: return TKnown::Float;
    case TValueKind::String: return TKnown::String;
    case TValueKind::Boolean: return TKnown::Boolean;
    default: return TKnown::Unknown;
  }
}

// The kind of the values of a data item of this type, or of its elements.
TKnown KnownOfType(TTypeCode type) {
  switch (type & tcAll) {
    case tcInteger: return TKnown::Integer;
    case tcFloat: return TKnown::Float;
    case tcString: return TKnown::String;
    case tcBoolean: return TKnown::Boolean;
    default: return TKnown::Unknown;
  }
}

bool IsNumber(TKnown k) { return k == TKnown::Integer || k == TKnown::Float; }

int CountNodes(const TExpr& e) {
  int n = 1;
  if (e.Kind() == TExprKind::Call) {
    const auto& call = static_cast<const TFuncExpr&>(e);
    for (int i = 0; i < call.ArgCount(); ++i) n += CountNodes(*call.Arg(i));
  } else if (e.Kind() == TExprKind::Array) {
    const auto& element = static_cast<const TArrayExpr&>(e);
    for (int i = 0; i < element.IndexCount(); ++i) n += CountNodes(*element.Index(i));
  }
  return n;
}

constexpr int kMaxIndexes = 8;

// The typed instruction for a call whose pattern and operand kinds are
// known; ValueCall where there is none.
struct TTyped {
  TFastOp Op = TFastOp::ValueCall;
  TKnown Result = TKnown::Unknown;
};

template <class F>
bool Is(const TFunction& f) {
  return typeid(f) == typeid(F);
}

// The six comparisons, in the order of the instruction lists.
int Relation(const TFunction& f) {
  if (Is<TLessFunc>(f)) return 0;
  if (Is<TGreaterFunc>(f)) return 1;
  if (Is<TLessEqualFunc>(f)) return 2;
  if (Is<TGreaterEqualFunc>(f)) return 3;
  if (Is<TEqualFunc>(f)) return 4;
  if (Is<TUnEqualFunc>(f)) return 5;
  return -1;
}

TFastOp Shifted(TFastOp first, int by) { return static_cast<TFastOp>(static_cast<int>(first) + by); }

// Patterns as registered: "+" 0 numbers, 1 texts; comparisons 0 numbers, 1 texts.
TTyped ChooseTyped(const TFunction& f, int pattern, int n, const TOperand* ops) {
  const TKnown a = n > 0 ? ops[0].Kind : TKnown::Unknown, b = n > 1 ? ops[1].Kind : TKnown::Unknown;
  const bool ii = n == 2 && a == TKnown::Integer && b == TKnown::Integer;
  const bool nn = n == 2 && IsNumber(a) && IsNumber(b) && !ii;
  const bool ss = n == 2 && a == TKnown::String && b == TKnown::String;
  using K = TKnown;
  if (Is<TAddFunc>(f)) {
    if (pattern == 0 && ii) return {TFastOp::AddII, K::Integer};
    if (pattern == 0 && nn) return {TFastOp::AddNN, K::Float};
    if (pattern == 1 && ss) return {TFastOp::JoinSS, K::String};
  } else if (Is<TSubFunc>(f) || Is<TMulFunc>(f)) {
    const bool sub = Is<TSubFunc>(f);
    if (ii) return {sub ? TFastOp::SubII : TFastOp::MulII, K::Integer};
    if (nn) return {sub ? TFastOp::SubNN : TFastOp::MulNN, K::Float};
  } else if (Is<TDivideFunc>(f)) {
    if (ii || nn) return {TFastOp::DivideNN, K::Float};
  } else if (Is<TDivFunc>(f) || Is<TModFunc>(f)) {
    if (ii) return {Is<TDivFunc>(f) ? TFastOp::DivII : TFastOp::ModII, K::Integer};
  } else if (Is<TNegFunc>(f) && n == 1) {
    if (a == K::Integer) return {TFastOp::NegI, K::Integer};
    if (a == K::Float) return {TFastOp::NegF, K::Float};
  } else if (int r = Relation(f); r >= 0) {
    if (pattern == 0 && ii) return {Shifted(TFastOp::LtII, r), K::Boolean};
    if (pattern == 0 && nn) return {Shifted(TFastOp::LtNN, r), K::Boolean};
    if (pattern == 1 && ss) return {Shifted(TFastOp::LtSS, r), K::Boolean};
  }
  return {};
}

class TSegmentBuilder {
public:
  TSegmentBuilder(TWebScript& engine, TFastSegment& segment)
      : Engine_(engine), S_(segment), Bridged_(engine.Bridged()) {}

  bool Build() {
    S_.Guards.clear();
    S_.Code.clear();
    S_.Calls.clear();
    S_.Operands.clear();
    S_.Regs.clear();
    S_.Starts.clear();
    S_.Result = nullptr;
    int nodes = 0;
    for (const TFuncExpr* node : S_.Group) nodes += CountNodes(*node);
    S_.Regs.reserve(static_cast<size_t>(S_.Group.empty() ? CountNodes(*S_.Node) : nodes) + 1);
    S_.Bridged = Bridged_;
    for (TFuncExpr* node : S_.Group) {
      S_.Starts.push_back(static_cast<uint32_t>(S_.Code.size()));
      if (!Send(*node, Is<TSendLnFunc>(*node->Func))) return false;
    }
    if (!S_.Group.empty()) return true;
    if (S_.Kind == TFastSegment::TKind::Condition) {
      TOperand v;
      if (!Expr(*S_.Cond, v)) return false;
      S_.Result = v.Value;
      return true;
    }
    TFunction& f = *S_.Node->Func;
    if (Is<TSetFunc>(f)) return Set(*S_.Node);
    if (Is<TSendFunc>(f) || Is<TSendLnFunc>(f)) return Send(*S_.Node, Is<TSendLnFunc>(f));
    if (Is<TIncFunc>(f) || Is<TDecFunc>(f)) return Step(*S_.Node, Is<TDecFunc>(f));
    TOperand ignored;
    if (f.HostCallable()) return Call(*S_.Node, ignored);
    return false;
  }

private:
  // The guard keeps the item's present type. An undefined item leaves the
  // statement to the tree, which reports it, unless it is only assigned.
  bool Guard(TDataItem* item, bool mayBeUndefined = false) {
    if (item->IsUndefined() && !mayBeUndefined) return false;
    for (auto& [guarded, type] : S_.Guards)
      if (guarded == item) return true;
    S_.Guards.emplace_back(item, item->Type);
    return true;
  }

  // The argument items of a call are guarded before its pattern is
  // chosen from their types.
  bool GuardArguments(const TFuncExpr& node, bool assigned) {
    for (int i = 0; i < node.ArgCount(); ++i) {
      const TExpr& a = *node.Arg(i);
      if ((a.Kind() == TExprKind::Var || a.Kind() == TExprKind::Array) &&
          !Guard(static_cast<const TVarExpr&>(a).Item, assigned && i == 0 && a.Kind() == TExprKind::Var))
        return false;
    }
    return true;
  }

  // The node's pattern with every argument handed over evaluated (but the
  // first, when assigned: it goes over as VAR); -1 when it has none.
  int EvaluatedPattern(const TFuncExpr& node, bool assigned = false) {
    if (!node.Func || !GuardArguments(node, assigned)) return -1;
    TTypes types = ArgumentTypes(node.Args(), Bridged_);
    TTypes effective(types.Count());
    const int pattern = FindPattern(*node.Func, types, effective);
    if (pattern < 0) return -1;
    for (int i = assigned ? 1 : 0; i < effective.Count(); ++i)
      if ((effective.Get(i) & (tcVar | tcFunc)) != 0) return -1;
    if (assigned && (effective.Get(0) & tcVar) == 0) return -1;
    return pattern;
  }

  // A variable operand that a host call came after (the tree reads it
  // before the call runs) is copied to a register where the tree reads it.
  // Operands are taken last to first, so that each copy lands before the
  // ones read after it. False when no register is left.
  bool ReadInTime(TOperand& v) {
    if (v.CallsBefore == Calls_) return true;
    TValue* reg = NewReg();
    if (!reg) return false;
    TFastInstr copy;
    copy.Op = TFastOp::Copy;
    copy.Dst = reg;
    copy.A = v.Value;
    copy.Node = v.VarNode;
    S_.Code.insert(S_.Code.begin() + static_cast<std::ptrdiff_t>(v.CodeAt), copy);
    v.Value = reg;
    v.Reg = reg;
    v.Var = nullptr;
    return true;
  }

  // A variable read while the guard's types hold, before any host call
  // (copied if one follows): what an instruction built for its type, or a
  // pattern chosen from it, may read.
  bool ReadAsGuarded(TOperand& v) { return v.CallsBefore == 0 && ReadInTime(v); }

  TValue* NewReg() {
    // Instructions point into the registers: they must never move.
    if (S_.Regs.size() == S_.Regs.capacity()) return nullptr;
    return &S_.Regs.emplace_back();
  }

  TFastInstr& Emit(TFastOp op, const TExpr& node) {
    TFastInstr& i = S_.Code.emplace_back();
    i.Op = op;
    i.Node = &node;
    return i;
  }

  bool Expr(TExpr& e, TOperand& out) {
    switch (e.Kind()) {
      case TExprKind::Const: {
        const TValue& v = static_cast<TConstExpr&>(e).Value;
        // The bridge may take such an integer for a handle at any time.
        if (Bridged_ && v.Kind() == TValueKind::Integer && InHandleRange(v.AsInteger())) return false;
        out = {&v, KnownOfKind(v.Kind())};
        return true;
      }
      case TExprKind::Var: {
        TDataItem* item = static_cast<TVarExpr&>(e).Item;
        if (!Guard(item)) return false;
        // Read in place: nothing in a segment writes a variable before
        // its last instruction but host code, which ReadInTime allows for.
        out = {&item->Value, (item->Type & tcArray) ? TKnown::Unknown : KnownOfType(item->Type)};
        out.Var = item;
        out.VarNode = &e;
        out.CallsBefore = Calls_;
        out.CodeAt = S_.Code.size();
        return true;
      }
      case TExprKind::Array: return Element(static_cast<TArrayExpr&>(e), out);
      case TExprKind::Call: return Call(static_cast<TFuncExpr&>(e), out);
      case TExprKind::Other: break;
    }
    return false;
  }

  bool Element(TArrayExpr& node, TOperand& out) {
    TDataItem* item = node.Item;
    const int n = node.IndexCount();
    if (Calls_ > 0 || !Guard(item) || (item->Type & tcArray) == 0 || n > kMaxIndexes) return false;
    // The shape is checked before the indexes run, as the node does.
    TFastInstr& check = Emit(TFastOp::ArrCheck, node);
    check.Item = item;
    check.Target = &node;
    TOperand indexes[kMaxIndexes];
    for (int i = 0; i < n; ++i)
      if (!Expr(*node.Index(i), indexes[i])) return false;
    // A host call among the indexes: the element is read after it.
    if (Calls_ > 0) return false;
    TValue* dst = NewReg();
    if (!dst) return false;
    TFastInstr& get = Emit(TFastOp::ArrGet, node);
    get.Item = item;
    get.Dst = dst;
    get.First = static_cast<uint32_t>(S_.Operands.size());
    get.Count = static_cast<uint16_t>(n);
    for (int i = 0; i < n; ++i) S_.Operands.push_back(indexes[i].Value);
    out = {dst, KnownOfType(item->Type), dst};
    return true;
  }

  bool Call(TFuncExpr& node, TOperand& out) {
    const int pattern = EvaluatedPattern(node);
    const int n = node.ArgCount();
    if (pattern < 0) return false;
    TValueOp fn = node.Func->ValueOp(pattern);
    // length of a text is a function of its value too (of an array it
    // takes the variable).
    const bool length = Is<TLengthFunc>(*node.Func) && pattern == 1;
    if (!fn && !length) return node.Func->HostCallable() && HostCall(node, pattern, out);
    if (n > TValueArgs::kMax) return false;
    TOperand ops[TValueArgs::kMax];
    for (int i = 0; i < n; ++i)
      if (!Expr(*node.Arg(i), ops[i])) return false;
    // Built for the variables' types.
    for (int i = n - 1; i >= 0; --i)
      if (ops[i].Var && !ReadAsGuarded(ops[i])) return false;
    TValue* dst = NewReg();
    if (!dst) return false;
    TTyped typed = length ? TTyped{TFastOp::LengthS, TKnown::Integer} : ChooseTyped(*node.Func, pattern, n, ops);
    TFastInstr& i = Emit(typed.Op, node);
    i.Dst = dst;
    i.A = ops[0].Value;
    i.B = ops[1].Value;
    i.C = ops[2].Value;
    i.D = ops[3].Value;
    i.Fn = fn;
    out = {dst, typed.Result, dst};
    return true;
  }

  // A host method's call: its arguments as the call node hands them over,
  // each variable read no sooner than the tree would read it.
  bool HostCall(TFuncExpr& node, int pattern, TOperand& out) {
    TFastCall call;
    call.Node = &node;
    call.Pattern = pattern;
    std::vector<TOperand> vars;
    bool simple = true;  // variables and constants only: the node can run itself again
    for (int a = 0; a < node.ArgCount(); ++a) {
      TExpr& e = *node.Arg(a);
      TOperand v;
      if (!Expr(e, v)) return false;
      if (e.Kind() == TExprKind::Const) {
        call.Args.Add(&e);
        continue;
      }
      simple &= e.Kind() == TExprKind::Var;
      if (v.Var) {
        v.Fill = call.Fills.size();
        vars.push_back(v);
      }
      auto slot = std::make_unique<TConstExpr>(&Engine_, TValue(), e.Pos);
      call.Fills.push_back({slot.get(), v.Value, v.Reg});
      call.Args.Add(slot.get());
      call.Slots.push_back(std::move(slot));
    }
    // A variable read after an earlier host call is an argument of its
    // own, read when the call runs with the type it has then; one read
    // before a host call among the arguments is kept as it was.
    for (auto v = vars.rbegin(); v != vars.rend(); ++v) {
      if (v->CallsBefore < Calls_) {
        if (!ReadAsGuarded(*v)) return false;
        call.Fills[v->Fill].From = v->Value;
        call.Fills[v->Fill].Reg = v->Reg;
      } else if (Calls_ > 0) {
        if (!simple) return false;
        call.Recheck.emplace_back(v->Var, v->Var->Type);
      }
    }
    TValue* dst = NewReg();
    if (!dst) return false;
    TFastInstr& i = Emit(TFastOp::HostCall, node);
    i.Dst = dst;
    i.First = static_cast<uint32_t>(S_.Calls.size());
    S_.Calls.push_back(std::move(call));
    ++Calls_;
    out = {dst, KnownOfType(node.ResultType), dst};
    return true;
  }

  // SET(target, value).
  bool Set(TFuncExpr& node) {
    if (node.ArgCount() != 2 || EvaluatedPattern(node, true) != 0) return false;
    TExpr& target = *node.Arg(0);
    if (target.Kind() == TExprKind::Array) {
      TOperand v;
      if (!Expr(*node.Arg(1), v)) return false;
      TFastInstr& i = Emit(TFastOp::ArrStore, node);
      i.A = v.Value;
      i.Dst = v.Reg;
      i.Target = &target;
      return true;
    }
    if (target.Kind() != TExprKind::Var) return false;
    TDataItem* item = static_cast<TVarExpr&>(target).Item;
    const bool plain = typeid(*item) == typeid(TVariable) && (item->Type & tcArray) == 0;
    if (plain && AppendShape(node, item)) return Append(node, item);
    TOperand v;
    if (!Expr(*node.Arg(1), v)) return false;
    const TKnown kind = KnownOfType(item->Type);
    // After a host call, the variable's kind is the assignment's to check.
    const bool same = plain && kind != TKnown::Unknown && v.Kind == kind && !(Bridged_ && kind == TKnown::Integer) &&
                      Calls_ == 0;
    TFastInstr& i = Emit(same ? TFastOp::StoreSame : TFastOp::Store, node);
    i.Item = item;
    i.Target = &target;
    i.A = v.Value;
    i.Dst = v.Reg;
    return true;
  }

  // V := V + E with V a text variable: E is appended to V's own text.
  bool AppendShape(const TFuncExpr& set, const TDataItem* item) const {
    const TExpr& value = *set.Arg(1);
    if (value.Kind() != TExprKind::Call || KnownOfType(item->Type) != TKnown::String) return false;
    const auto& add = static_cast<const TFuncExpr&>(value);
    return add.Func && Is<TAddFunc>(*add.Func) && add.ArgCount() == 2 && add.Arg(0)->Kind() == TExprKind::Var &&
           static_cast<const TVarExpr*>(add.Arg(0))->Item == item;
  }

  bool Append(TFuncExpr& set, TDataItem* item) {
    auto& add = static_cast<TFuncExpr&>(*set.Arg(1));
    if (EvaluatedPattern(add) != 1 || !Guard(item)) return false;
    TOperand tail;
    if (!Expr(*add.Arg(1), tail) || Calls_ > 0) return false;
    TFastInstr& i = Emit(TFastOp::Append, add);
    i.Item = item;
    i.A = tail.Value;
    return true;
  }

  bool Send(TFuncExpr& node, bool newLine) {
    if (EvaluatedPattern(node) != 0) return false;
    std::vector<const TValue*> values;
    std::vector<std::pair<size_t, TOperand>> read;
    for (int a = 0; a < node.ArgCount(); ++a) {
      TOperand v;
      if (!Expr(*node.Arg(a), v)) return false;
      values.push_back(v.Value);
      if (v.Var) read.emplace_back(values.size() - 1, v);
    }
    // Texts are written when the statement's last argument is known: a
    // variable read before a host call among the arguments is kept as it was.
    for (auto r = read.rbegin(); r != read.rend(); ++r) {
      if (!ReadInTime(r->second)) return false;
      values[r->first] = r->second.Value;
    }
    TFastInstr& i = Emit(TFastOp::SendOut, node);
    i.Flag = newLine;
    i.First = static_cast<uint32_t>(S_.Operands.size());
    i.Count = static_cast<uint16_t>(values.size());
    S_.Operands.insert(S_.Operands.end(), values.begin(), values.end());
    return true;
  }

  // inc/dec of an integer variable, by 1 or by an integer.
  bool Step(TFuncExpr& node, bool down) {
    if (node.ArgCount() < 1 || node.Arg(0)->Kind() != TExprKind::Var || Bridged_) return false;
    TDataItem* item = static_cast<TVarExpr*>(node.Arg(0))->Item;
    if (typeid(*item) != typeid(TVariable) || item->Type != (tcInteger | tcVar)) return false;
    const int pattern = EvaluatedPattern(node, true);
    if (pattern < 0) return false;
    TOperand by{&kOne, TKnown::Integer};
    if (pattern == 1 && !Expr(*node.Arg(1), by)) return false;
    if (by.Kind != TKnown::Integer || Calls_ > 0) return false;
    TFastInstr& i = Emit(TFastOp::IncI, node);
    i.Item = item;
    i.A = by.Value;
    i.Flag = down;
    return true;
  }

  static inline const TValue kOne{int32_t{1}};

  TWebScript& Engine_;
  TFastSegment& S_;
  const bool Bridged_;
  int Calls_ = 0;  // host calls emitted so far
};

}  // namespace

bool BuildSegment(TWebScript& engine, TFastSegment& segment) {
  ++segment.Builds;
  segment.Built = TSegmentBuilder(engine, segment).Build();
  return segment.Built;
}

}  // namespace tarvel
