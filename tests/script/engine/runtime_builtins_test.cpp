// Every built-in function through its patterns and its failures, as tables
// of small trees: what the run writes, or the run-time message it ends with.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "runtime_tree_builder.h"

namespace tarvel::testing {
namespace {

using TBuild = std::function<std::unique_ptr<TExpr>(TTreeBuilder&)>;

// One run of one small tree. Error decides which outcome is checked: with no error text the run
// must succeed and Output is compared, otherwise the run must fail with that text.
struct TCase {
  const char* Name;
  // A function rather than a ready tree: gtest makes the cases before any test body runs, when
  // there is no engine to build for, and it copies them, which a unique_ptr does not allow.
  TBuild Build;
  std::string Output;  // what output 0 holds after a successful run
  std::string Error;   // or the text of the run-time message
};

// gtest prints a parameter with this operator, so a failing case shows up by its name.
std::ostream& operator<<(std::ostream& os, const TCase& c) { return os << c.Name; }

class BuiltinTest : public ::testing::TestWithParam<TCase> {};

TEST_P(BuiltinTest, RunsOrFails) {
  // Each case gets its own engine, so no variables, outputs or messages carry over from another
  // case.
  TWebScript engine;
  TTreeBuilder b(engine);
  const TCase& c = GetParam();
  bool ok = b.Run(c.Build(b));
  if (c.Error.empty()) {
    // On an unexpected failure the engine's messages are printed, as ok alone would not tell the
    // reason.
    EXPECT_TRUE(ok) << b.Messages();
    EXPECT_EQ(engine.GetOutput(0), c.Output);
  } else {
    EXPECT_FALSE(ok);
    // LastMessage gives the bare text, without the label and position that the formatted message
    // has.
    EXPECT_EQ(b.LastMessage(), c.Error);
  }
}

// Short names for the trees below.
#define T [](TTreeBuilder & b) -> std::unique_ptr<TExpr>
// Runs its arguments in order as one block. The nodes are unique_ptrs taken by value, so they have
// to be moved on into Call. T is a macro up to the #undef at the end, so a template parameter here
// cannot have that name.
template <class... A>
std::unique_ptr<TExpr> Seq(TTreeBuilder& b, A... a) {
  return b.Call("BEGIN", std::move(a)...);
}
// The C++ type of the literal picks the script type: 5 is an INTEGER, 2.5 a FLOAT, "a" a STRING
// and true a BOOLEAN. DivRefusesFloat depends on this, as it writes 2.0 and not 2.
std::unique_ptr<TExpr> C(TTreeBuilder& b, TValue v) { return b.Const(std::move(v)); }
template <class... A>
std::unique_ptr<TExpr> Send(TTreeBuilder& b, A... a) {
  return b.Call("SEND", std::move(a)...);
}
// SEND(<name>(a, b)): the value of an operator.
std::unique_ptr<TExpr> Op(TTreeBuilder& b, const char* name, TValue x, TValue y) {
  // Both operands are constants and the result is sent, so a test reads it as text: a BOOLEAN
  // appears as -1 or 0.
  return Send(b, b.Call(name, b.Const(std::move(x)), b.Const(std::move(y))));
}
// The first argument is the variable node itself, since SET needs a variable to write to and
// refuses a constant there.
std::unique_ptr<TExpr> Set(TTreeBuilder& b, const char* var, TValue v) {
  return b.Call("SET", b.Var(var), b.Const(std::move(v)));
}
// SETARRAY(A, INTEGER, 3, 2)
std::unique_ptr<TExpr> IntArray32(TTreeBuilder& b) {
  // The 4 is the type code for INTEGER, and 3 and 2 are the sizes, so the indexes run from 0 to 2
  // and from 0 to 1. A fresh element reads as 0: after only A[2, 1] is set to 7, sending A[2, 1]
  // and A[1, 1] gives "70".
  return b.Call("SETARRAY", b.Var("A"), C(b, 4), C(b, 3), C(b, 2));
}

// The type list as the messages spell it for a parameter open to all of these types. The expected
// texts are compared whole, so the order of the names counts.
const std::string kAllTypes = "VOID/INTEGER/FLOAT/STRING/BOOLEAN/OBJECT/CLASS";

// SET fixes the type of a variable with its first value: after X is set to 1, both "a" and 2.5 are
// refused. TYPE of an INTEGER variable is 132, which is 128 for a variable plus 4 for INTEGER. An
// index may come as text, so "2" is taken as 2. The two-argument SETARRAY changes the last
// dimension alone: with 5 the array becomes 3 by 5, A[2, 4] can hold 9 and LENGTH still gives the
// first size, hence "93". A second creation fails, because A is then an ARRAY and the creating
// pattern wants VAR VOID.
INSTANTIATE_TEST_SUITE_P(
    Blocks, BuiltinTest,
    ::testing::Values(
        TCase{"SetThenRead", T { return Seq(b, Set(b, "X", 1), Send(b, b.Var("X"))); }, "1", ""},
        TCase{"TypeOfVariableHasVarBit",
              T { return Seq(b, Set(b, "X", 5), Send(b, b.Call("TYPE", b.Var("X")))); }, "132", ""},
        TCase{"TypeOfConstantIsRefused", T { return Send(b, b.Call("TYPE", C(b, 5))); }, "",
              "Function TYPE expects type VAR " + kAllTypes + " instead of type INTEGER at argument 1"},
        TCase{"SetOfConstantIsRefused", T { return b.Call("SET", C(b, 1), C(b, 2)); }, "",
              "Function SET expects type VAR " + kAllTypes + " instead of type INTEGER at argument 1"},
        TCase{"VariableKeepsItsType", T { return Seq(b, Set(b, "X", 1), Set(b, "X", "a")); }, "",
              "Variable X expects type INTEGER instead of type STRING."},
        TCase{"IntegerRefusesFloat", T { return Seq(b, Set(b, "X", 1), Set(b, "X", 2.5)); }, "",
              "Variable X expects type INTEGER instead of type FLOAT."},
        TCase{"UndefinedVariable", T { return Send(b, b.Var("Y")); }, "", "Variable Y is not defined."},
        TCase{"ArrayReadAndWrite",
              T {
                return Seq(b, IntArray32(b), b.Call("SET", b.Elem("A", C(b, 2), C(b, 1)), C(b, 7)),
                           Send(b, b.Elem("A", C(b, 2), C(b, 1)), b.Elem("A", C(b, 1), C(b, 1))));
              },
              "70", ""},
        TCase{"ArrayIndexAboveBounds", T { return Seq(b, IntArray32(b), Send(b, b.Elem("A", C(b, 3), C(b, 0)))); },
              "", "Array index (3) out of bounds (dimension 1 has bounds [0..2])"},
        TCase{"ArrayIndexBelowBounds", T { return Seq(b, IntArray32(b), Send(b, b.Elem("A", C(b, -1), C(b, 0)))); },
              "", "Array index (-1) out of bounds (dimension 1 has bounds [0..2])"},
        TCase{"ArraySecondDimensionBounds",
              T { return Seq(b, IntArray32(b), Send(b, b.Elem("A", C(b, 0), C(b, 2)))); }, "",
              "Array index (2) out of bounds (dimension 2 has bounds [0..1])"},
        TCase{"ArrayWriteOutOfBounds",
              T { return Seq(b, IntArray32(b), b.Call("SET", b.Elem("A", C(b, 0), C(b, 5)), C(b, 1))); }, "",
              "Array index (5) out of bounds (dimension 2 has bounds [0..1])"},
        TCase{"TooFewIndexes", T { return Seq(b, IntArray32(b), Send(b, b.Elem("A", C(b, 1)))); }, "",
              "Bad number of indices (1 instead of 2)"},
        TCase{"IndexOnScalar", T { return Seq(b, Set(b, "X", 1), Send(b, b.Elem("X", C(b, 0)))); }, "",
              "Bad number of indices (1 instead of 0)"},
        TCase{"IndexOnUndefined", T { return Send(b, b.Elem("Z", C(b, 0))); }, "", "Variable Z is not defined."},
        TCase{"IndexFromText",
              T { return Seq(b, IntArray32(b), Send(b, b.Elem("A", C(b, "2"), C(b, 1)))); }, "0", ""},
        TCase{"ElementRefusesOtherKind",
              T { return Seq(b, IntArray32(b), b.Call("SET", b.Elem("A", C(b, 0), C(b, 0)), C(b, "x"))); }, "",
              "Variable A expects type INTEGER instead of type STRING."},
        TCase{"ScalarRefusesArray",
              T { return Seq(b, IntArray32(b), Set(b, "X", 1), b.Call("SET", b.Var("X"), b.Var("A"))); }, "",
              "Variable X expects type INTEGER instead of type ARRAY INTEGER."},
        TCase{"ArrayResizedLastDimension",
              T {
                return Seq(b, IntArray32(b), b.Call("SETARRAY", b.Var("A"), C(b, 5)),
                           b.Call("SET", b.Elem("A", C(b, 2), C(b, 4)), C(b, 9)),
                           Send(b, b.Elem("A", C(b, 2), C(b, 4)), b.Call("LENGTH", b.Var("A"))));
              },
              "93", ""},
        TCase{"BadArrayType", T { return b.Call("SETARRAY", b.Var("A"), C(b, 3), C(b, 2)); }, "",
              "Bad array type! (VOID/BOOLEAN) Only basic types allowed."},
        TCase{"SecondCreationMatchesNoPattern", T { return Seq(b, IntArray32(b), IntArray32(b)); }, "",
              "Bad arguments for function \"SETARRAY\": Arguments: (ARRAY VAR INTEGER, INTEGER, INTEGER, "
              "INTEGER) Parameter patterns: (VAR VOID, INTEGER, INTEGER, INTEGER OPEN) (ARRAY VAR "
              "INTEGER/FLOAT/STRING/BOOLEAN/OBJECT/CLASS, INTEGER)"},
        TCase{"StringArray",
              T {
                return Seq(b, b.Call("SETARRAY", b.Var("S"), C(b, 16), C(b, 2)),
                           b.Call("SET", b.Elem("S", C(b, 1)), C(b, "ab")), Send(b, b.Elem("S", C(b, 1)), C(b, "|")),
                           Send(b, b.Call("LENGTH", b.Var("S"))));
              },
              "ab|2", ""}));

// SEND writes its values one after the other with nothing between them, and true comes out as -1.
// Valid output indexes run from 0 to the count less one. In OutputBookkeeping the arguments are
// worked out from left to right: ADDOUTPUT returns 1, the count is then 2 and the active output is
// still 0, giving "120"; the text put into output 1 is read back and sent, giving "120one".
// SETOUTPUT replaces the text and a later SEND appends to it: "x" becomes "ab", then "abc". A
// wrong number of arguments has its own messages, apart from those about types.
INSTANTIATE_TEST_SUITE_P(
    Output, BuiltinTest,
    ::testing::Values(
        TCase{"SendJoinsValues", T { return Send(b, C(b, 1), C(b, " "), C(b, 2.5), C(b, " "), C(b, true)); },
              "1 2.5 -1", ""},
        TCase{"SendNothing", T { return Send(b); }, "", ""},
        TCase{"SendLnNothing", T { return b.Call("SENDLN"); }, "\r\n", ""},
        TCase{"SendLn", T { return b.Call("SENDLN", C(b, "a"), C(b, 1)); }, "a1\r\n", ""},
        TCase{"SendTo", T { return b.Call("SENDTO", C(b, 0), C(b, "a"), C(b, 1)); }, "a1", ""},
        TCase{"SendLnTo", T { return b.Call("SENDLNTO", C(b, 0), C(b, "a")); }, "a\r\n", ""},
        TCase{"SendToWrongType", T { return b.Call("SENDTO", C(b, "a"), C(b, 1)); }, "",
              "Function SENDTO expects type INTEGER instead of type STRING at argument 1"},
        TCase{"SendToMissingOutput", T { return b.Call("SENDTO", C(b, 1), C(b, "x")); }, "",
              "Invalid Output index: 1. Should be >= 0 and < 1"},
        TCase{"SetActiveOutputMissing", T { return b.Call("SETACTIVEOUTPUT", C(b, 1)); }, "",
              "Invalid Output index: 1. Should be >= 0 and < 1"},
        TCase{"GetOutputNegative", T { return Send(b, b.Call("GETOUTPUT", C(b, -1))); }, "",
              "Invalid Output index: -1. Should be >= 0 and < 1"},
        TCase{"OutputBookkeeping",
              T {
                return Seq(b, Send(b, b.Call("ADDOUTPUT"), b.Call("GETOUTPUTCOUNT"), b.Call("GETACTIVEOUTPUT")),
                           b.Call("SETOUTPUT", C(b, 1), C(b, "one")), Send(b, b.Call("GETOUTPUT", C(b, 1))));
              },
              "120one", ""},
        TCase{"SetOutputReplaces",
              T { return Seq(b, Send(b, C(b, "x")), b.Call("SETOUTPUT", C(b, 0), C(b, "ab")), Send(b, C(b, "c"))); },
              "abc", ""},
        TCase{"SendArrayFailsCleanly",
              T { return Seq(b, Send(b, C(b, "kept")), IntArray32(b), Send(b, C(b, "lost"), b.Var("A"))); }, "",
              "Invalid variant type conversion"},
        TCase{"SendFileNeedsText", T { return b.Call("SENDFILE"); }, "",
              "Not enough arguments for function SENDFILE (0 instead of 1)."},
        TCase{"TooManyArguments", T { return b.Call("ADDOUTPUT", C(b, 1)); }, "",
              "Too many arguments for function ADDOUTPUT!"}));

// WHILE and REPEAT both take the condition first, but REPEAT tests it after the body, so that body
// runs at least once. Bodies are FUNC arguments, handed over unevaluated so that a loop can run
// them again. WhileContinue raises X before its test and skips the SEND at 2, giving "13". FOR
// adds the step to whatever the body left in I: 1 is set to 4 and steps to 5, 5 leads to 9, and 9
// to 13, which is past 10, hence "159". A loop up to INT32_MAX must end without stepping past it.
INSTANTIATE_TEST_SUITE_P(
    ControlFlow, BuiltinTest,
    ::testing::Values(
        TCase{"IfThen", T { return b.Call("IF", C(b, true), Send(b, C(b, "a"))); }, "a", ""},
        TCase{"IfElse", T { return b.Call("IF", C(b, false), Send(b, C(b, "a")), Send(b, C(b, "b"))); }, "b", ""},
        TCase{"IfAlone", T { return b.Call("IF", C(b, true)); }, "", ""},
        TCase{"IfNeedsBoolean", T { return b.Call("IF", C(b, 1), Set(b, "X", 2)); }, "",
              "Bad arguments for function \"IF\": Arguments: (INTEGER, FUNC VOID) Parameter patterns: (BOOLEAN, "
              "FUNC " + kAllTypes + ") (BOOLEAN, FUNC " + kAllTypes + ", FUNC " + kAllTypes + ") (BOOLEAN)"},
        TCase{"WhileCounts",
              T {
                return Seq(b, Set(b, "X", 0), b.Call("WHILE", b.Call("<", b.Var("X"), C(b, 3)), b.Call("INC", b.Var("X"))),
                           Send(b, b.Var("X")));
              },
              "3", ""},
        TCase{"WhileBreak", T { return b.Call("WHILE", C(b, true), Send(b, C(b, "a")), b.Call("BREAK"), Send(b, C(b, "b"))); },
              "a", ""},
        TCase{"WhileContinue",
              T {
                return Seq(b, Set(b, "X", 0),
                           b.Call("WHILE", b.Call("<", b.Var("X"), C(b, 3)), b.Call("INC", b.Var("X")),
                                  b.Call("IF", b.Call("=", b.Var("X"), C(b, 2)), b.Call("CONTINUE")), Send(b, b.Var("X"))));
              },
              "13", ""},
        TCase{"WhileFalseNeverRuns", T { return b.Call("WHILE", C(b, false), Send(b, C(b, "a"))); }, "", ""},
        TCase{"RepeatUntil",
              T {
                return Seq(b, Set(b, "X", 0),
                           b.Call("REPEAT", b.Call(">=", b.Var("X"), C(b, 3)), b.Call("INC", b.Var("X")), Send(b, b.Var("X"))));
              },
              "123", ""},
        TCase{"RepeatRunsOnce", T { return b.Call("REPEAT", C(b, true), Send(b, C(b, "a"))); }, "a", ""},
        TCase{"RepeatBreak",
              T { return b.Call("REPEAT", C(b, false), Send(b, C(b, "a")), b.Call("BREAK")); }, "a", ""},
        TCase{"RepeatBodyMustBeVoid", T { return b.Call("REPEAT", C(b, true), b.Call("ADDOUTPUT")); }, "",
              "Bad arguments for function \"REPEAT\": Arguments: (BOOLEAN, FUNC INTEGER) Parameter patterns: "
              "(FUNC BOOLEAN, FUNC VOID OPEN) (BOOLEAN, FUNC VOID OPEN)"},
        TCase{"ForDownTo", T { return b.Call("FOR", b.Var("I"), C(b, 3), C(b, 1), C(b, -1), Send(b, b.Var("I"))); },
              "321", ""},
        TCase{"ForEmptyRange", T { return b.Call("FOR", b.Var("I"), C(b, 1), C(b, 0), C(b, 1), Send(b, b.Var("I"))); },
              "", ""},
        TCase{"ForBreakContinue",
              T {
                return b.Call("FOR", b.Var("I"), C(b, 1), C(b, 5), C(b, 1),
                              b.Call("IF", b.Call("=", b.Var("I"), C(b, 2)), b.Call("CONTINUE")),
                              b.Call("IF", b.Call("=", b.Var("I"), C(b, 4)), b.Call("BREAK")), Send(b, b.Var("I")));
              },
              "13", ""},
        TCase{"ForBodyMovesCounter",
              T {
                return b.Call("FOR", b.Var("I"), C(b, 1), C(b, 10), C(b, 1), Send(b, b.Var("I")),
                              b.Call("SET", b.Var("I"), b.Call("+", b.Var("I"), C(b, 3))));
              },
              "159", ""},
        TCase{"ForUpToIntegerMax",
              T {
                return b.Call("FOR", b.Var("I"), C(b, INT32_MAX - 1), C(b, INT32_MAX), C(b, 1),
                              Send(b, b.Var("I"), C(b, " ")));
              },
              "2147483646 2147483647 ", ""},
        TCase{"ForNeedsIntegerCounter",
              T { return Seq(b, Set(b, "F", 1.5), b.Call("FOR", b.Var("F"), C(b, 1), C(b, 2), C(b, 1))); }, "",
              "Function FOR expects type VAR VOID/INTEGER instead of type VAR FLOAT at argument 1"},
        TCase{"ExitEndsRunSuccessfully",
              T { return Seq(b, Send(b, C(b, "a")), b.Call("EXIT"), Send(b, C(b, "b"))); }, "a", ""},
        TCase{"ExitInsideLoop",
              T { return b.Call("WHILE", C(b, true), Send(b, C(b, "a")), b.Call("EXIT")); }, "a", ""}));

// True is sent as -1 and false as 0. INTEGER and FLOAT compare with each other by value, so 1 =
// 1.0 holds. Texts are compared byte by byte: "a" is 97 and "B" is 66, so "a" < "B" is false, and
// "ab" is below "abc" because it ends first. Bytes count as unsigned: \xe9 is 233 and lies above
// "z" at 122, whereas as a signed char it would be -23 and lie below. A number and a text together
// match none of the patterns, and the message lists the ones there are.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, BuiltinTest,
    ::testing::Values(TCase{"GreaterIntegers", T { return Op(b, ">", 2, 1); }, "-1", ""},
                      TCase{"IntegerEqualsFloat", T { return Op(b, "=", 1, 1.0); }, "-1", ""},
                      TCase{"LessEqualFloat", T { return Op(b, "<=", 2.5, 2); }, "0", ""},
                      TCase{"LetterCaseCounts", T { return Op(b, "<", "a", "B"); }, "0", ""},
                      TCase{"PrefixIsSmaller", T { return Op(b, "<", "ab", "abc"); }, "-1", ""},
                      TCase{"BytesCompareUnsigned", T { return Op(b, ">", "\xe9", "z"); }, "-1", ""},
                      TCase{"GreaterEqualTexts", T { return Op(b, ">=", "b", "b"); }, "-1", ""},
                      TCase{"BooleansFalseBelowTrue", T { return Op(b, "<", false, true); }, "-1", ""},
                      TCase{"UnequalBooleans", T { return Op(b, "<>", true, true); }, "0", ""},
                      TCase{"MixedKindsRefused", T { return Op(b, "<", 1, "b"); }, "",
                            "Bad arguments for function \"<\": Arguments: (INTEGER, STRING) Parameter patterns: "
                            "(INTEGER/FLOAT, INTEGER/FLOAT) (STRING, STRING) (BOOLEAN, BOOLEAN)"}));

// INTEGER arithmetic is 32 bits wide and fails instead of wrapping: 65536 * 65536 is 2^32, which
// would wrap to 0. DIV cuts toward zero and MOD takes the sign of the left side, so -7 by 2 gives
// -3 and -1. INT32_MIN DIV -1 would be 2147483648 and overflows, but the remainder is 0 and has to
// come out without an error. On integers the logic functions work on bits: NOT 5 is -6, and 6 with
// 3 gives 2, 7 and 5. INC by 0.5 yields a FLOAT, which an INTEGER variable refuses.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, BuiltinTest,
    ::testing::Values(
        TCase{"AddIntegers", T { return Op(b, "+", 2, 3); }, "5", ""},
        TCase{"AddMixedIsFloat", T { return Op(b, "+", 1, 2.5); }, "3.5", ""},
        TCase{"AddTexts", T { return Op(b, "+", "ab", "c"); }, "abc", ""},
        TCase{"AddOverflow", T { return Op(b, "+", INT32_MAX, 1); }, "", "Integer overflow"},
        TCase{"AddRefusesMixedText", T { return Op(b, "+", 1, "a"); }, "",
              "Bad arguments for function \"+\": Arguments: (INTEGER, STRING) Parameter patterns: "
              "(INTEGER/FLOAT, INTEGER/FLOAT) (STRING, STRING)"},
        TCase{"SubOverflow", T { return Op(b, "-", INT32_MIN, 1); }, "", "Integer overflow"},
        TCase{"MulOverflow", T { return Op(b, "*", 65536, 65536); }, "", "Integer overflow"},
        TCase{"MulFloat", T { return Op(b, "*", 2, 1.5); }, "3", ""},
        TCase{"DivideIsFloat", T { return Op(b, "/", 1, 4); }, "0.25", ""},
        TCase{"DivideByZero", T { return Op(b, "/", 1, 0); }, "", "Division by zero"},
        TCase{"DivTruncates", T { return Op(b, "DIV", -7, 2); }, "-3", ""},
        TCase{"ModKeepsSign", T { return Op(b, "MOD", -7, 2); }, "-1", ""},
        TCase{"DivByZero", T { return Op(b, "DIV", 5, 0); }, "", "Division by zero"},
        TCase{"ModByZero", T { return Op(b, "MOD", 5, 0); }, "", "Division by zero"},
        TCase{"DivOverflow", T { return Op(b, "DIV", INT32_MIN, -1); }, "", "Integer overflow"},
        TCase{"ModOfMinByMinusOne", T { return Op(b, "MOD", INT32_MIN, -1); }, "0", ""},
        TCase{"DivRefusesFloat", T { return Op(b, "DIV", 5, 2.0); }, "",
              "Function DIV expects type INTEGER instead of type FLOAT at argument 2"},
        TCase{"Negate", T { return Send(b, b.Call("~", C(b, 5)), b.Call("~", C(b, 2.5))); }, "-5-2.5", ""},
        TCase{"NegateOverflow", T { return Send(b, b.Call("~", C(b, INT32_MIN))); }, "", "Integer overflow"},
        TCase{"NotBooleanAndInteger", T { return Send(b, b.Call("NOT", C(b, true)), b.Call("NOT", C(b, 5))); }, "0-6", ""},
        TCase{"LogicOnBooleans", T { return Seq(b, Op(b, "AND", true, false), Op(b, "OR", true, false), Op(b, "XOR", true, true)); },
              "0-10", ""},
        TCase{"LogicBitwise", T { return Seq(b, Op(b, "AND", 6, 3), Op(b, "OR", 6, 3), Op(b, "XOR", 6, 3)); }, "275", ""},
        TCase{"LogicRefusesMixed", T { return Op(b, "AND", true, 1); }, "",
              "Bad arguments for function \"AND\": Arguments: (BOOLEAN, INTEGER) Parameter patterns: "
              "(BOOLEAN, BOOLEAN) (INTEGER, INTEGER)"},
        TCase{"IncAndDec",
              T {
                return Seq(b, Set(b, "X", 1), b.Call("INC", b.Var("X")), b.Call("INC", b.Var("X"), C(b, 5)),
                           b.Call("DEC", b.Var("X"), C(b, 2)), Send(b, b.Var("X")));
              },
              "5", ""},
        TCase{"DecFloat", T { return Seq(b, Set(b, "F", 1.5), b.Call("DEC", b.Var("F"), C(b, 0.5)), Send(b, b.Var("F"))); },
              "1", ""},
        TCase{"IncIntegerByFloat", T { return Seq(b, Set(b, "X", 1), b.Call("INC", b.Var("X"), C(b, 0.5))); }, "",
              "Variable X expects type INTEGER instead of type FLOAT."},
        TCase{"IncOverflow", T { return Seq(b, Set(b, "X", INT32_MAX), b.Call("INC", b.Var("X"))); }, "",
              "Integer overflow"},
        TCase{"IncUndefined", T { return b.Call("INC", b.Var("Y")); }, "",
              "Bad arguments for function \"INC\": Arguments: (VAR VOID) Parameter patterns: (VAR INTEGER/FLOAT) "
              "(VAR INTEGER/FLOAT, INTEGER/FLOAT)"},
        TCase{"LengthOfText", T { return Send(b, b.Call("LENGTH", C(b, "abc"))); }, "3", ""},
        TCase{"LengthOfArray", T { return Seq(b, IntArray32(b), Send(b, b.Call("LENGTH", b.Var("A")))); }, "3", ""}));

// COPYRIGHT is checked on its own: the credit lines are free text.
TEST(BuiltinCopyright, StartsWithNameAndVersion) {
  TWebScript engine;
  TTreeBuilder b(engine);
  ASSERT_TRUE(b.Run(Send(b, b.Call("COPYRIGHT"))));
  // rfind from position 0 can match only at the very start, so 0 means that the output begins with
  // this text; without a match the result is npos.
  EXPECT_EQ(engine.GetOutput(0).rfind("TWebScript 1.6.1\r\n", 0), 0u) << engine.GetOutput(0);
}

// These run with no plugin loaded. LOADPLUGIN refuses a name with ".." in it even when a forward
// slash follows, although the message shows a backslash. Asking about a plugin that is not loaded,
// or for loaded plugin number 0 when there is none, is no error: the run succeeds.
INSTANTIATE_TEST_SUITE_P(
    Plugins, BuiltinTest,
    ::testing::Values(TCase{"LoadRefusesParentFolders", T { return b.Call("LOADPLUGIN", C(b, "../tools")); }, "",
                            "You can't use \"..\\\" in a filename!"},
                      TCase{"NoInfoWithoutPlugin", T { return Send(b, b.Call("GETPLUGININFO", C(b, "tools"), C(b, "Title"))); },
                            "", ""},
                      TCase{"NoLoadedPlugin", T { return Send(b, b.Call("GETLOADEDPLUGIN", C(b, 0))); }, "", ""}));

#undef T

}  // namespace
}  // namespace tarvel::testing
