// The fast form of a compiled program: the tree compiled once more, into
// instructions built for speed.
//
// Two levels. The control program is a flat list of statements and jumps:
// blocks are laid out in order, IF, WHILE, REPEAT and FOR become tests and
// jumps, "break", "continue" and "exit" become jumps. Each simple statement
// (an assignment, Send, inc/dec) and each loop or IF condition is a
// segment: register instructions with typed operations.
//
// The tree chooses a call's pattern from its argument types, and a
// variable's type is fixed once it has a value. So a segment is built when
// it first runs, from the types its variables have then, and carries a
// guard: the variables it reads with the types it was built for. While the
// guard holds, every call in the segment would choose the pattern the
// segment was built for; when it fails, the segment is built again, or the
// statement runs through the tree.
//
// Calls of host methods run inside segments too (HostCall). Host code
// leaves the script's variables alone as a rule, but it is code of its
// own, so a segment stays careful after one: a variable the tree reads
// before a host call is copied before it, whatever runs later reads a
// variable no sooner than the tree would, an instruction built for a
// variable's type reads no variable after a host call, and a later host
// call looks at its variables' types again, leaving itself to the tree if
// they moved. Any other generic call leaves its statement to the tree as
// a whole.
//
// Messages keep their text and place: every instruction that can fail
// knows the tree node the tree would have reported at.
//
// The fast form belongs to the compiled tree's root and lives as long as
// the tree: it is built once, at the first run, and serves every later run
// of the same tree.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "script/engine/expr.h"
#include "script/engine/function.h"
#include "script/engine/value.h"

namespace tarvel {

class TDataItem;

// Segment instructions. II: two integers; NN: two numbers, at least one a
// float (computed as floats); SS: two strings.
#define TARVEL_FAST_OPS(X)                                                                     \
  X(AddII) X(SubII) X(MulII) X(DivII) X(ModII) X(NegI)                                          \
  X(AddNN) X(SubNN) X(MulNN) X(DivideNN) X(NegF)                                                \
  X(LtII) X(GtII) X(LeII) X(GeII) X(EqII) X(NeII)                                               \
  X(LtNN) X(GtNN) X(LeNN) X(GeNN) X(EqNN) X(NeNN)                                               \
  X(LtSS) X(GtSS) X(LeSS) X(GeSS) X(EqSS) X(NeSS)                                               \
  X(JoinSS)   /* "+" of two strings */                                                          \
  X(LengthS)  /* length of a string */                                                          \
  X(ValueCall) /* any function of values: Fn on A, B, C, D, then the result check */            \
  X(ArrCheck)  /* an array element's item is an array of as many dimensions as indexes */       \
  X(ArrGet)    /* Dst := element at the indexes Operands[First..First+Count) */                 \
  X(Store)     /* Item := A through the assignment rules */                                     \
  X(StoreSame) /* Item := A, where A is known to have the kind the variable has */              \
  X(Append)    /* Item's text += A, in place */                                                 \
  X(ArrStore)  /* the array element node Target takes A (its indexes run in the tree) */        \
  X(IncI)      /* integer Item += A (or -= A) */                                                \
  X(SendOut)   /* the texts of Operands[First..First+Count) to the active output (+ CR LF) */   \
  X(HostCall)  /* the host method call Calls[First] into Dst */                                 \
  X(Copy)      /* Dst := A: a variable as it was before a host call that follows */

enum class TFastOp : uint8_t {
#define TARVEL_FAST_OP_ENUM(name) name,
  TARVEL_FAST_OPS(TARVEL_FAST_OP_ENUM)
#undef TARVEL_FAST_OP_ENUM
};

struct TFastInstr {
  TFastOp Op;
  bool Flag = false;                // IncI: subtract; SendOut: add CR LF
  uint16_t Count = 0;               // operands in Operands (ArrGet, SendOut)
  uint32_t First = 0;
  TValue* Dst = nullptr;            // a register of the segment
  const TValue* A = nullptr;        // operands: a constant's value, a variable's value, a register
  const TValue* B = nullptr;
  const TValue* C = nullptr;
  const TValue* D = nullptr;
  const TExpr* Node = nullptr;      // where a failure is reported (not owned)
  TDataItem* Item = nullptr;        // not owned
  TExpr* Target = nullptr;          // ArrStore: the element node (not owned)
  TValueOp Fn = nullptr;            // ValueCall
};

// A host method call in a segment: the argument list its function
// receives, as the call node would hand it over (constants as they are,
// every other argument evaluated into a constant node of its own).
struct TFastCall {
  struct TFill {
    TConstExpr* Slot;     // in Slots
    const TValue* From;   // a constant's or a variable's value
    TValue* Reg;          // or a register, read by this call alone: its value is moved
  };
  TFuncExpr* Node = nullptr;  // not owned
  int Pattern = -1;
  TArgList Args;
  std::vector<std::unique_ptr<TConstExpr>> Slots;
  std::vector<TFill> Fills;
  // The variables among the arguments, with the types the pattern was
  // chosen for, when an earlier host call in the segment ran first. All
  // the arguments are then variables or constants, and the node itself
  // runs when a type has moved.
  std::vector<std::pair<TDataItem*, TTypeCode>> Recheck;
};

// A statement or a condition in its fast form.
struct TFastSegment {
  enum class TKind : uint8_t { Statement, Condition };

  TKind Kind = TKind::Statement;
  TFuncExpr* Node = nullptr;  // the statement; for a condition, the IF/WHILE/REPEAT (not owned)
  TExpr* Cond = nullptr;      // a condition's expression (not owned)

  // What the instructions were built for: each variable with its type, and
  // whether an object bridge was installed.
  std::vector<std::pair<TDataItem*, TTypeCode>> Guards;
  bool Bridged = false;
  bool Built = false;
  bool Busy = false;  // running: a run that would start again inside it takes the tree
  int Builds = 0;  // after a few rebuilds the statement stays with the tree

  // Consecutive Send and SendLn statements run as one segment: a page's
  // text pieces and the values between them. Group holds the statements
  // (Node is the last), Starts where each one's instructions begin, and
  // Parts a segment for each, which run one by one when the group cannot
  // be built. An output statement writes no variable, so the types the
  // guard keeps hold for the whole group.
  std::vector<TFuncExpr*> Group;
  std::vector<uint32_t> Starts;
  std::vector<std::unique_ptr<TFastSegment>> Parts;

  std::vector<TFastInstr> Code;
  std::vector<TFastCall> Calls;          // the host calls' argument lists
  std::vector<TValue> Regs;              // never resized once built: instructions point into it
  std::vector<const TValue*> Operands;   // operand lists of ArrGet and SendOut
  const TValue* Result = nullptr;        // a condition's value after a run of the instructions
  const TValue* Last = nullptr;          // a condition's value after its last evaluation
  TValue Fallback;                       // a condition's value when the tree computed it
};

enum class TCtrlOp : uint8_t {
  Tree,      // Node runs through the tree; break/continue go to Break/Continue
  Stmt,      // segment Seg runs
  Cond,      // segment Seg runs; its value is tested: jump to Target when it equals JumpWhen
  Test,      // as Cond, with the value computed before (a condition evaluated once)
  Jump,
  Loop,      // the checks of a loop pass (stop request, time-out), then jump to Target
  ForEnter,  // the FOR loop Slot starts; when its arguments do not fit, the tree runs it and we go to Target
  ForTest,   // the counter outside the range: jump to Target
  // The counter steps and is tested: past the integer range or out of
  // range, jump to Target; else the checks of a loop pass (stop request,
  // time-out), and jump to Top.
  ForStep,
  Exit,      // the run ends successfully
  Mark,      // an empty block: the place the run is at (a time-out reports it)
};

struct TCtrlInstr {
  TCtrlOp Op;
  bool JumpWhen = false;
  int32_t Target = -1;
  int32_t Seg = -1;
  int32_t Slot = -1;
  int32_t Top = -1;
  // For an instruction that runs tree code: where "break" and "continue"
  // raised there go; -1 outside any loop of the fast form.
  int32_t Break = -1;
  int32_t Continue = -1;
  TFuncExpr* Node = nullptr;  // not owned
};

// The state of a running FOR loop.
struct TForSlot {
  TVarExpr* Counter = nullptr;  // not owned
  int32_t Start = 0, End = 0, Step = 0;
  int32_t Current = 0;  // the value the next test reads
  // The argument types the loop was last found to fit.
  std::vector<std::pair<TDataItem*, TTypeCode>> Guards;
  bool Checked = false;
  bool Bridged = false;
};

class TFastProgram {
public:
  std::vector<TCtrlInstr> Code;
  std::vector<std::unique_ptr<TFastSegment>> Segments;
  std::vector<TForSlot> Fors;
};

// Builds the fast form of a compiled tree.
std::unique_ptr<TFastProgram> CompileFastForm(TFuncExpr& root);

// Runs a program in its fast form; failures and endings as the tree's
// evaluation of the root raises them.
void RunFastForm(TWebScript& engine, TFastProgram& program);

// Builds a segment's instructions from the present variable types; false
// when some call would not choose a pattern the fast form runs (the
// statement then runs through the tree).
bool BuildSegment(TWebScript& engine, TFastSegment& segment);

}  // namespace tarvel
