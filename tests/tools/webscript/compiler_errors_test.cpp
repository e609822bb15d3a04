// What the compiler reports: every message with its text and position.
// Stop errors end the compilation; the other errors let it go on, and the
// tree is not run either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_case.h"

namespace tarvel::testing {
namespace {

// Pairs script texts with the full list of messages they must produce, and checks each pair by
// compiling without running. A case goes through ExpectMessages, which builds an engine, compiles,
// and compares the joined messages as one string, so an extra, missing or reordered message fails
// too. Positions are part of the text: line and column count from 1, and when the script ends too
// early the column is that of the last token read.
struct TErrorCase {
  std::string Script;
  std::string Messages;
  TTokenizerMode Mode = tmNormal;
};

// Takes cases that must fail: even when compiling went on after a recoverable error, the engine
// must report errors and must not count as compiled.
void ExpectMessages(const std::vector<TErrorCase>& cases) {
  for (const TErrorCase& c : cases) {
    // Two of the scripts run to a thousand characters and more, so the trace shows only the start.
    // A shorter script is shown whole.
    SCOPED_TRACE(c.Script.substr(0, 80));
    // Each case gets its own engine, because the checks below read its message list and compiled
    // state, which must come from this script alone.
    TWebScript engine;
    TOutcome o = CompileAndRun(engine, c.Script, c.Mode, false);
    EXPECT_EQ(o.Messages, c.Messages);
    EXPECT_TRUE(engine.Msgs().HasErrors());
    EXPECT_FALSE(engine.Compiled());
  }
}

TEST(CompilerErrors, StopErrorsOfStatements) {
  // In "begin x := 1" the text ends where ";" or END was due, so the error stands at the last
  // token, the 1 in column 12. A missing DO is milder: the token in its place is passed over. In
  // "for i := 1 to 3 x := 1" that drops the x at 17, and the ":=" at 19 then cannot begin a
  // statement, hence two messages.
  ExpectMessages({
      {"x := 1 y := 2", "Error: \";\" expected. [line: 1, column: 8]"},
      {"x := 1\r\n  y := 2", "Error: \";\" expected. [line: 2, column: 3]"},
      {"begin x := 1", "Error: \";\" expected. [line: 1, column: 12]"},
      {"begin x := 1 y := 2 end", "Error: \";\" expected. [line: 1, column: 14]"},
      // The ";" ends the if statement, so "ELSE" starts a new one.
      {"if x then y := 1; else y := 2", "Error: Name expected [line: 1, column: 19]"},
      {"if x y := 1", "Error: THEN expected. [line: 1, column: 6]"},
      {"while x 5", "Error: DO expected. [line: 1, column: 9]"},
      {"for i = 1 to 3 do ;", "Error: \":=\" expected. [line: 1, column: 7]"},
      {"for i := 1 upto 3 do ;", "Error: TO expected. [line: 1, column: 12]"},
      {"for i := 1 to 3 x := 1",
       "Error: DO expected. [line: 1, column: 17]\nError: Name expected [line: 1, column: 19]"},
      {"repeat x := 1 y := 2 until true", "Error: \";\" expected. [line: 1, column: 15]"},
      {"repeat x := 1", "Error: \";\" expected. [line: 1, column: 13]"},
      {"const c 5", "Error: \"=\" expected. [line: 1, column: 9]"},
      {"const c =", "Error: Name expected [line: 1, column: 9]"},
      {"const 5", "Error: \";\" expected. [line: 1, column: 7]"},
      {"5 := x", "Error: Name expected [line: 1, column: 1]"},
      // A piece of HTML text directly inside repeat ... until separates
      // nothing there.
      {"<% repeat %>x<% until true %>", "Error: \";\" expected. [line: 1, column: 11]", tmHtmlASP},
  });
}

TEST(CompilerErrors, StopErrorsOfSwitches) {
  // The position is that of the token that was refused. The name after "{$" is in column 3, its
  // argument further on, as the 5 of "{$INCLUDE 5}" in column 11. IF is a word of the language and
  // so no name, which puts that error at column 3 and not at the string.
  ExpectMessages({
      {"{$X 'a'}", "Error: Unknown compiler switch: \"X\" [line: 1, column: 3]"},
      {"{$INCLUDE 5}", "Error: String expected. [line: 1, column: 11]"},
      {"{$LOAD x}", "Error: String expected. [line: 1, column: 8]"},
      {"{$if 'a'}", "Error: Name expected [line: 1, column: 3]"},
  });
}

TEST(CompilerErrors, StopErrorsOfExpressions) {
  // An unknown function inside an expression stops the compilation and is reported at the token
  // after its name, the "(" in column 9. Called as a statement it is recoverable and reported at
  // the name itself.
  ExpectMessages({
      {"x := ", "Error: Expression expected. [line: 1, column: 3]"},
      {"x := ;", "Error: Expression expected. [line: 1, column: 6]"},
      {"x := (1 + y", "Error: \")\" expected. [line: 1, column: 11]"},
      {"x := a[1", "Error: Closing bracket \"]\" expected [line: 1, column: 8]"},
      {"a[] := 1", "Error: Expression expected. [line: 1, column: 3]"},
      {"x := foo(1)", "Error: Function FOO not found [line: 1, column: 9]"},
      {"obj.Nope := 1", "Error: Function NOPE is not defined [line: 1, column: 5]"},
      {"x := obj.nope", "Error: Function NOPE is not defined [line: 1, column: 10]"},
      // Lexical errors stop the compilation as well.
      {"x := 1x", "Error: Number, point or exponent expected (\"x\", 120) [line: 1, column: 7]"},
  });
}

TEST(CompilerErrors, RecoverableErrorsLetCompilingGoOn) {
  // After "foo(1)" fails, the statements behind it are still compiled, which is how BAR in column
  // 17 gets its own message. In "while x od inc(x)" the "od" is passed over in place of DO, and
  // the rest compiles without further messages.
  ExpectMessages({
      {"foo(1); x := 1; bar(2, 3); Send(x)",
       "Error: Function FOO not found [line: 1, column: 1]\n"
       "Error: Function BAR not found [line: 1, column: 17]"},
      {"x; y := 1; y", "Error: Invalid Instruction. [line: 1, column: 1]\nError: Invalid Instruction. [line: 1, column: 12]"},
      {"Send(1, 2; Send(3", "Error: \")\" expected. [line: 1, column: 10]\nError: \")\" expected. [line: 1, column: 17]"},
      {"while x od inc(x)", "Error: DO expected. [line: 1, column: 9]"},
      // Recoverable errors pile up until a stop error ends it all.
      {"foo(1); x := ", "Error: Function FOO not found [line: 1, column: 1]\n"
                        "Error: Expression expected. [line: 1, column: 11]"},
  });
}

TEST(CompilerErrors, FoldingRunsTheOperationAndReportsItsFailure) {
  // Operations on constants are carried out while compiling, so these failures carry the run-time
  // prefix and wording although the script is not run. A binary operation is reported at its
  // operator: in "x := 2147483647 + 1" the number fills columns 6 to 15 and the plus is in 17.
  ExpectMessages({
      {"x := 1 < 'b'",
       "RUNTIME ERROR: Bad arguments for function \"<\": Arguments: (INTEGER, STRING) Parameter patterns: "
       "(INTEGER/FLOAT, INTEGER/FLOAT) (STRING, STRING) (BOOLEAN, BOOLEAN) [line: 1, column: 8]"},
      {"x := 'a' + 1",
       "RUNTIME ERROR: Bad arguments for function \"+\": Arguments: (STRING, INTEGER) Parameter patterns: "
       "(INTEGER/FLOAT, INTEGER/FLOAT) (STRING, STRING) [line: 1, column: 10]"},
      {"x := 1 div 0", "RUNTIME ERROR: Division by zero [line: 1, column: 8]"},
      {"x := 2147483647 + 1", "RUNTIME ERROR: Integer overflow [line: 1, column: 17]"},
      {"x := -'a';",
       "RUNTIME ERROR: Function ~ expects type INTEGER/FLOAT instead of type STRING at argument 1 "
       "[line: 1, column: 7]"},
      // A constant's expression runs while compiling.
      {"const c = y", "RUNTIME ERROR: Variable Y is not defined. [line: 1, column: 11]"},
  });
}

TEST(CompilerErrors, DeepNestingIsRefusedNotACrash) {
  // The parentheses begin in column 6, so column 404 is the 399th of them: the refusal comes well
  // before the 500th.
  ExpectMessages({
      {"x := " + std::string(500, '(') + "1" + std::string(500, ')'),
       "Error: Statements or expressions nested too deeply (more than 400 levels) [line: 1, column: 404]"},
      {[] {
         std::string s = "x := y";
         // The first operand ends in column 6 and each round adds four characters, so the 1000th
         // plus is in column 6 + 4 * 999 + 2 = 4004, where the error is expected.
         for (int i = 0; i < 2000; ++i) s += " + y";
         return s;
       }(),
       "Error: Statement too complex (more than 1000 operations) [line: 1, column: 4004]"},
  });
  // Operations that fold leave no depth behind.
  std::string sum = "x := 1";
  // This is twenty times the number of operations refused above. It compiles only because each sum
  // becomes a single constant before the next plus is handled.
  for (int i = 0; i < 20000; ++i) sum += " + 1";
  EXPECT_EQ(CompileAndRun(sum, tmNormal, false).Tree, "SCRIPT(SET(X, 20001))");
}

}  // namespace
}  // namespace tarvel::testing
