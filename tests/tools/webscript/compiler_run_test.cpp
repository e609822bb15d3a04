// Scripts compiled and run: output, messages and the run's result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_case.h"

namespace tarvel::testing {
namespace {

struct TRunCase {
  std::string Script;
  std::string Output;
  std::string Messages;
  bool Result;
  TTokenizerMode Mode = tmNormal;
};

void ExpectRuns(const std::vector<TRunCase>& cases) {
  for (const TRunCase& c : cases) {
    SCOPED_TRACE(c.Script);
    TOutcome o = CompileAndRun(c.Script, c.Mode);
    EXPECT_EQ(o.Output, c.Output);
    EXPECT_EQ(o.Messages, c.Messages);
    EXPECT_EQ(o.Result, c.Result);
  }
}

TEST(CompilerRuns, StatementsDoWhatTheySay) {
  ExpectRuns({
      {"Send(1, ' ', 2.5, ' ', true)", "1 2.5 -1", "", true},
      {"x := 0; while x < 3 do inc(x); Send(x)", "3", "", true},
      {"for i := 3 downto 1 do Send(i)", "321", "", true},
      {"for i := 1 to 0 do Send(i)", "", "", true},
      {"x := 0; repeat inc(x); Send(x) until x = 3", "123", "", true},
      {"if 1 < 2 then Send('a') else Send('b'); if 2 < 1 then Send('c') else Send('d')", "ad", "", true},
      {"const c = 2 + 3; Send(c * c)", "25", "", true},
      {"x := 'ab' + 'c'; y := 'a' < 'B'; Send(x, y)", "abc0", "", true},
      {"SendLn('a'); SendLn; Send(length('abc'))", "a\r\n\r\n3", "", true},
  });
}

TEST(CompilerRuns, HtmlPagesSendTheirPieces) {
  ExpectRuns({
      {"<%x := 2%>a<%=x%>b", "a2b\r\n", "", true, tmHtmlASP},
      // Nothing assigned X: the "=" refuses an undefined variable.
      {"A<% if x = 1 then %>B<% else %>C<% ; %>D", "A",
       "RUNTIME ERROR: Bad arguments for function \"=\": Arguments: (VAR VOID, INTEGER) Parameter patterns: "
       "(INTEGER/FLOAT, INTEGER/FLOAT) (STRING, STRING) (BOOLEAN, BOOLEAN) (INTEGER/OBJECT, INTEGER/OBJECT) "
       "(INTEGER/CLASS, INTEGER/CLASS) [line: 1, column: 10]", false, tmHtmlASP},
      {"<% x := 1 %>A<% if x = 1 then %>B<% else %>C<% ; %>D", "ABD\r\n", "", true, tmHtmlASP},
      {"<ul><% for i := 1 to 2 do begin %><li><%= i %></li><% end %></ul>",
       "<ul><li>1</li><li>2</li></ul>\r\n", "", true, tmHtmlASP},
      {"a<!--= 1 + 1 /-->b", "a2b\r\n", "", true, tmHtmlComment},
  });
}

TEST(CompilerRuns, EscapesEndLoopsAndRuns) {
  ExpectRuns({
      {"Send('a'); exit; Send('b')", "a", "", true},
      {"for i := 1 to 5 do begin if i = 2 then continue; if i = 4 then break; Send(i) end", "13", "", true},
      {"i := 0; while true do begin inc(i); if i > 2 then break end; Send(i)", "3", "", true},
      {"i := 0; repeat inc(i); if i < 3 then continue; Send(i) until i >= 4", "34", "", true},
  });
}

TEST(CompilerRuns, RunTimeErrorsStopAtTheirCall) {
  ExpectRuns({
      {"x := 1; x := 'a'", "", "RUNTIME ERROR: Variable X expects type INTEGER instead of type STRING. [line: 1, column: 11]",
       false},
      {"Send('a'); Send(y)", "a", "RUNTIME ERROR: Variable Y is not defined. [line: 1, column: 17]", false},
      {"x := y + 1",
       "", "RUNTIME ERROR: Bad arguments for function \"+\": Arguments: (VAR VOID, INTEGER) Parameter patterns: "
       "(INTEGER/FLOAT, INTEGER/FLOAT) (STRING, STRING) [line: 1, column: 8]", false},
      {"x := 2147483647; x := x + 1", "", "RUNTIME ERROR: Integer overflow [line: 1, column: 25]", false},
      // A unary node stands at the token after its operand.
      {"y := 'a'; x := -y;", "",
       "RUNTIME ERROR: Function ~ expects type INTEGER/FLOAT instead of type VAR STRING at argument 1 "
       "[line: 1, column: 18]", false},
      {"x := 0; Send(5 div x)", "", "RUNTIME ERROR: Division by zero [line: 1, column: 16]", false},
      {"const c = 2; c := 1", "",
       "RUNTIME ERROR: Function SET expects type VAR VOID/INTEGER/FLOAT/STRING/BOOLEAN/OBJECT/CLASS instead of "
       "type INTEGER at argument 1 [line: 1, column: 16]", false},
      {"if 1 then x := 2", "",
       "RUNTIME ERROR: Bad arguments for function \"IF\": Arguments: (INTEGER, FUNC VOID) Parameter patterns: "
       "(BOOLEAN, FUNC VOID/INTEGER/FLOAT/STRING/BOOLEAN/OBJECT/CLASS) "
       "(BOOLEAN, FUNC VOID/INTEGER/FLOAT/STRING/BOOLEAN/OBJECT/CLASS, FUNC VOID/INTEGER/FLOAT/STRING/BOOLEAN/OBJECT/CLASS) "
       "(BOOLEAN) [line: 1, column: 1]", false},
      {"SetActiveOutput(1)", "", "RUNTIME ERROR: Invalid Output index: 1. Should be >= 0 and < 1 [line: 1, column: 1]",
       false},
  });
}

TEST(CompilerRuns, ArraysCheckShapeAndBounds) {
  const std::string make = "SetArray(a, INTEGER, 3, 2); ";
  ExpectRuns({
      {make + "a[2, 1] := 7; Send(a[2, 1], length(a), a[0, 0])", "730", "", true},
      {make + "Send(a[3, 0])", "",
       "RUNTIME ERROR: Array index (3) out of bounds (dimension 1 has bounds [0..2]) [line: 1, column: 34]", false},
      {make + "Send(a[-1, 0])", "",
       "RUNTIME ERROR: Array index (-1) out of bounds (dimension 1 has bounds [0..2]) [line: 1, column: 34]", false},
      {make + "Send(a[1])", "", "RUNTIME ERROR: Bad number of indices (1 instead of 2) [line: 1, column: 34]", false},
      {make + "a[0, 1] := 'x'", "",
       "RUNTIME ERROR: Variable A expects type INTEGER instead of type STRING. [line: 1, column: 37]", false},
      {make + "SetArray(a, 5); a[2, 4] := 1; Send(a[2, 4])", "1", "", true},
      {"SetArray(a, 3, 2)", "", "RUNTIME ERROR: Bad array type! (VOID/BOOLEAN) Only basic types allowed. [line: 1, column: 1]",
       false},
  });
}

TEST(CompilerRuns, OutputsAreChosenByTheScript) {
  TWebScript engine;
  TOutcome o = CompileAndRun(engine, "n := AddOutput; SetActiveOutput(n); Send('x'); SendTo(0, 'a', 1); Send(n)");
  EXPECT_TRUE(o.Result) << o.Messages;
  EXPECT_EQ(engine.GetOutput(0), "a1");
  EXPECT_EQ(engine.GetOutput(1), "x1");
  // The next run writes to output 0 again, which starts empty.
  EXPECT_TRUE(engine.Execute());
  EXPECT_EQ(engine.OutputCount(), 2);
  EXPECT_EQ(engine.GetOutput(0), "a1");
}

TEST(CompilerRuns, TimeoutEndsAnEndlessLoop) {
  TWebScript engine;
  engine.SetTimeout(1);
  TOutcome o = CompileAndRun(engine, "while true do x := 1");
  EXPECT_FALSE(o.Result);
  EXPECT_TRUE(o.Messages.starts_with("RUNTIME ERROR: The timeout interval of 1 second(s) elapsed! [line: 1, column: "))
      << o.Messages;
}

// "s := s + e" appends to s's own text; whoever else holds the old text
// keeps it, and the statement still fails and reports as any other.
TEST(CompilerRuns, AppendingToAStringVariable) {
  ExpectRuns({
      {"s := ''; for i := 1 to 3 do s := s + 'ab'; Send(s)", "ababab", "", true},
      {"s := 'a'; t := s; s := s + 'b'; u := 'c'; s := s + u; s := s + s; Send(s, t, u)", "abcabcac", "", true},
      {"s := 'a'; s := s + 1",
       "", "RUNTIME ERROR: Bad arguments for function \"+\": Arguments: (VAR STRING, INTEGER) Parameter patterns: "
       "(INTEGER/FLOAT, INTEGER/FLOAT) (STRING, STRING) [line: 1, column: 18]", false},
      {"s := 'a'; u := 5; s := s + u; Send(s)",
       "", "RUNTIME ERROR: Bad arguments for function \"+\": Arguments: (VAR STRING, VAR INTEGER) Parameter "
       "patterns: (INTEGER/FLOAT, INTEGER/FLOAT) (STRING, STRING) [line: 1, column: 26]", false},
  });
}

TEST(CompilerRuns, AppendingStillTellsTheHooks) {
  TWebScript engine;
  std::string changes, calls;
  engine.OnVarChange = [&](TWebScript*, TDataItem*, const TValue& old, const TValue& now) {
    changes += std::string(old.AsString()) + ">" + std::string(now.AsString()) + " ";
  };
  TOutcome o = CompileAndRun(engine, "s := 'a'; s := s + 'b'; Send(s)");
  EXPECT_EQ(changes, ">a a>ab ");
  engine.OnVarChange = nullptr;
  engine.OnDebug = [&](TWebScript*, TExpr* e) { calls += e->Name + " "; };
  engine.Execute();
  EXPECT_EQ(calls, "SCRIPT SET SET + SEND ");
  EXPECT_EQ(engine.GetOutput(0), "ab");
}

}  // namespace
}  // namespace tarvel::testing
