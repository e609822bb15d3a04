// The control program of the fast form: statements laid out in order, the
// statements that decide what runs become tests and jumps.
//
// A control statement takes this form only where the tree's choice of its
// pattern does not depend on variables (its condition is a call or a
// constant); FOR, whose counter is a variable, checks its pattern each time
// it starts. Everything else runs through the tree, one statement at a
// time.
#include <typeinfo>

#include "script/engine/builtins.h"
#include "script/engine/call_patterns.h"
#include "script/engine/fast_code.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

// Pattern numbers of the control statements, as registered.
constexpr int kIfThen = 0, kIfThenElse = 1;
constexpr int kLoopEachPass = 0, kLoopOnce = 1;  // WHILE and REPEAT: condition evaluated each pass, or once

// The places of a loop that are filled in when its end is known: the
// jumps of "break" and "continue", and the instructions whose tree code may
// raise them.
struct TLoopTargets {
  std::vector<int32_t> Breaks, Continues, Catchers;
};

class TFastCompiler {
public:
  explicit TFastCompiler(TFastProgram& program) : P_(program) {}

  // Whether the root's own call would choose its one pattern.
  bool RootFits(const TFuncExpr& root) const { return StaticPattern(root) == 0; }

  void Block(const TFuncExpr& block, int first) {
    for (int i = first; i < block.ArgCount();) {
      int end = i;
      while (end < block.ArgCount() && IsOutput(*block.Arg(end))) ++end;
      if (end - i < 2) {
        Statement(*block.Arg(i++));
        continue;
      }
      std::vector<TFuncExpr*> group;
      for (; i < end; ++i) group.push_back(static_cast<TFuncExpr*>(block.Arg(i)));
      OutputGroup(std::move(group));
    }
  }

private:
  template <class F>
  static bool Is(const TFuncExpr& node) {
    return node.Func && typeid(*node.Func) == typeid(F);
  }

  int32_t Here() const { return static_cast<int32_t>(P_.Code.size()); }

  int32_t Emit(TCtrlInstr instr) {
    P_.Code.push_back(instr);
    const int32_t at = Here() - 1;
    if (RunsTreeCode(instr.Op) && !Loops_.empty()) Loops_.back().Catchers.push_back(at);
    return at;
  }

  static bool RunsTreeCode(TCtrlOp op) {
    return op == TCtrlOp::Tree || op == TCtrlOp::Stmt || op == TCtrlOp::Cond || op == TCtrlOp::ForEnter;
  }

  // The pattern the node chooses when no argument's type can change; -1
  // when one can, or when none fits.
  int StaticPattern(const TFuncExpr& node) const {
    if (!node.Func) return -1;
    for (int i = 0; i < node.ArgCount(); ++i) {
      TExprKind k = node.Arg(i)->Kind();
      if (k != TExprKind::Call && k != TExprKind::Const) return -1;
    }
    // A constant in the handle range is typed by the bridge, which may
    // change between runs.
    TTypes types = ArgumentTypes(node.Args(), true);
    if (types != ArgumentTypes(node.Args(), false)) return -1;
    TTypes effective(types.Count());
    return FindPattern(*node.Func, types, effective);
  }

  void Statement(TExpr& e) {
    if (e.Kind() != TExprKind::Call) return Tree(e);
    TFuncExpr& node = static_cast<TFuncExpr&>(e);
    if (Is<TBeginFunc>(node) && StaticPattern(node) == 0) {
      if (node.ArgCount() == 0) Emit({.Op = TCtrlOp::Mark, .Node = &node});
      return Block(node, 0);
    }
    if (Is<TIfFunc>(node)) return If(node);
    if (Is<TWhileFunc>(node)) return While(node);
    if (Is<TRepeatFunc>(node)) return Repeat(node);
    if (Is<TForFunc>(node)) return For(node);
    if (Is<TExitFunc>(node) && node.ArgCount() == 0) {
      Emit({.Op = TCtrlOp::Exit, .Node = &node});
      return;
    }
    if ((Is<TBreakFunc>(node) || Is<TContinueFunc>(node)) && node.ArgCount() == 0 && !Loops_.empty()) {
      TLoopTargets& loop = Loops_.back();
      int32_t at = Emit({.Op = TCtrlOp::Jump, .Node = &node});
      (Is<TBreakFunc>(node) ? loop.Breaks : loop.Continues).push_back(at);
      return;
    }
    if (Is<TSetFunc>(node) || Is<TSendFunc>(node) || Is<TSendLnFunc>(node) || Is<TIncFunc>(node) ||
        Is<TDecFunc>(node) || (node.Func && node.Func->HostCallable())) {
      Emit({.Op = TCtrlOp::Stmt, .Seg = Segment(TFastSegment::TKind::Statement, node, nullptr), .Node = &node});
      return;
    }
    Tree(e);
  }

  static bool IsOutput(const TExpr& e) {
    if (e.Kind() != TExprKind::Call) return false;
    const auto& node = static_cast<const TFuncExpr&>(e);
    return Is<TSendFunc>(node) || Is<TSendLnFunc>(node);
  }

  // Output statements in a row: one segment, with one for each statement
  // to fall back on.
  void OutputGroup(std::vector<TFuncExpr*> group) {
    const int32_t seg = Segment(TFastSegment::TKind::Statement, *group.back(), nullptr);
    TFastSegment& s = *P_.Segments[size_t(seg)];
    for (TFuncExpr* node : group) {
      auto part = std::make_unique<TFastSegment>();
      part->Node = node;
      s.Parts.push_back(std::move(part));
    }
    s.Group = std::move(group);
    Emit({.Op = TCtrlOp::Stmt, .Seg = seg, .Node = s.Group.back()});
  }

  // A statement the tree runs; "break" and "continue" raised inside it
  // reach the enclosing loop of the fast form.
  void Tree(TExpr& e) {
    if (e.Kind() != TExprKind::Call) {
      // Not a statement the compiler makes (a tree built in code may hold
      // one): the tree path runs the program and reports it.
      Unsupported = true;
      return;
    }
    Emit({.Op = TCtrlOp::Tree, .Node = static_cast<TFuncExpr*>(&e)});
  }

  int32_t Segment(TFastSegment::TKind kind, TFuncExpr& node, TExpr* cond) {
    auto s = std::make_unique<TFastSegment>();
    s->Kind = kind;
    s->Node = &node;
    s->Cond = cond;
    P_.Segments.push_back(std::move(s));
    return static_cast<int32_t>(P_.Segments.size()) - 1;
  }

  // Evaluates the condition of node and jumps to a place filled in later
  // when its value is jumpWhen.
  int32_t Condition(TFuncExpr& node, TCtrlOp op, int32_t seg, bool jumpWhen) {
    return Emit({.Op = op, .JumpWhen = jumpWhen, .Seg = seg, .Node = &node});
  }

  void If(TFuncExpr& node) {
    const int pattern = StaticPattern(node);
    if (pattern != kIfThen && pattern != kIfThenElse) return Tree(node);
    int32_t seg = Segment(TFastSegment::TKind::Condition, node, node.Arg(0));
    int32_t test = Condition(node, TCtrlOp::Cond, seg, false);
    Statement(*node.Arg(1));
    if (pattern == kIfThen) {
      P_.Code[size_t(test)].Target = Here();
      return;
    }
    int32_t skip = Emit({.Op = TCtrlOp::Jump, .Node = &node});
    P_.Code[size_t(test)].Target = Here();
    Statement(*node.Arg(2));
    P_.Code[size_t(skip)].Target = Here();
  }

  // while cond do body: [cond: exit when false] body [loop back].
  void While(TFuncExpr& node) {
    const int pattern = StaticPattern(node);
    if (pattern != kLoopEachPass && pattern != kLoopOnce) return Tree(node);
    int32_t seg = Segment(TFastSegment::TKind::Condition, node, node.Arg(0));
    int32_t once = pattern == kLoopOnce ? Condition(node, TCtrlOp::Cond, seg, false) : -1;
    int32_t top = Here();
    int32_t test = pattern == kLoopEachPass ? Condition(node, TCtrlOp::Cond, seg, false) : -1;
    Loops_.emplace_back();
    Block(node, 1);
    int32_t back = Emit({.Op = TCtrlOp::Loop, .Target = top, .Node = &node});
    EndLoop(back, Here());
    if (once >= 0) P_.Code[size_t(once)].Target = Here();
    if (test >= 0) P_.Code[size_t(test)].Target = Here();
  }

  // repeat body until cond: body [cond: out when true] [loop back]. A
  // condition evaluated once is evaluated before the body, as the tree
  // evaluates it with the other arguments.
  void Repeat(TFuncExpr& node) {
    const int pattern = StaticPattern(node);
    if (pattern != kLoopEachPass && pattern != kLoopOnce) return Tree(node);
    int32_t seg = Segment(TFastSegment::TKind::Condition, node, node.Arg(0));
    if (pattern == kLoopOnce) Emit({.Op = TCtrlOp::Stmt, .Seg = seg, .Node = &node});
    int32_t top = Here();
    Loops_.emplace_back();
    Block(node, 1);
    TLoopTargets loop = PopLoop();
    // The condition is the loop's own: what it raises goes to the loop
    // around this one.
    int32_t next = Here();
    int32_t test = Condition(node, pattern == kLoopOnce ? TCtrlOp::Test : TCtrlOp::Cond, seg, true);
    Emit({.Op = TCtrlOp::Loop, .Target = top, .Node = &node});
    Patch(loop, next, Here());
    P_.Code[size_t(test)].Target = Here();
  }

  // for: [enter] top: [test] body next: [step] [loop back].
  void For(TFuncExpr& node) {
    if (node.ArgCount() < 4 || node.Arg(0)->Kind() != TExprKind::Var) return Tree(node);
    P_.Fors.push_back({.Counter = static_cast<TVarExpr*>(node.Arg(0))});
    int32_t slot = static_cast<int32_t>(P_.Fors.size()) - 1;
    int32_t enter = Emit({.Op = TCtrlOp::ForEnter, .Slot = slot, .Node = &node});
    int32_t top = Emit({.Op = TCtrlOp::ForTest, .Slot = slot, .Node = &node});
    Loops_.emplace_back();
    Block(node, 4);
    int32_t next = Emit({.Op = TCtrlOp::ForStep, .Slot = slot, .Top = top + 1, .Node = &node});
    EndLoop(next, Here());
    for (int32_t at : {enter, top, next}) P_.Code[size_t(at)].Target = Here();
  }

  // Fills in the jumps of the innermost loop and leaves it.
  void EndLoop(int32_t next, int32_t end) { Patch(PopLoop(), next, end); }

  TLoopTargets PopLoop() {
    TLoopTargets loop = std::move(Loops_.back());
    Loops_.pop_back();
    return loop;
  }

  void Patch(const TLoopTargets& loop, int32_t next, int32_t end) {
    for (int32_t at : loop.Breaks) P_.Code[size_t(at)].Target = end;
    for (int32_t at : loop.Continues) P_.Code[size_t(at)].Target = next;
    for (int32_t at : loop.Catchers) {
      P_.Code[size_t(at)].Break = end;
      P_.Code[size_t(at)].Continue = next;
    }
  }

public:
  bool Unsupported = false;

private:
  TFastProgram& P_;
  std::vector<TLoopTargets> Loops_;
};

}  // namespace

std::unique_ptr<TFastProgram> CompileFastForm(TFuncExpr& root) {
  auto program = std::make_unique<TFastProgram>();
  TFastCompiler compiler(*program);
  if (!compiler.RootFits(root)) return nullptr;
  compiler.Block(root, 0);
  if (compiler.Unsupported) return nullptr;
  return program;
}

}  // namespace tarvel
