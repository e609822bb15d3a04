// Scripts compiled and run: output, messages and the run's result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/engine/builtins.h"
#include "script/engine/function.h"
#include "script_case.h"

namespace tarvel::testing {
namespace {

// Runs scripts from text to result and compares what they sent, what was reported and whether the
// run succeeded. Plain cases go through ExpectRuns as table rows; tests that need hooks, host
// variables, added functions, a timeout or a second run build their own engine and often call
// Execute again on the tree already compiled. Several tests loop on purpose, since a call node may
// act differently from its second pass on, and the results must not show it.
struct TRunCase {
  std::string Script;
  std::string Output;
  std::string Messages;
  bool Result;
  TTokenizerMode Mode = tmNormal;
};

// Output is compared for failing runs too: what was sent before the failing call stays, as the "a"
// of "Send('a'); Send(y)" does.
void ExpectRuns(const std::vector<TRunCase>& cases) {
  for (const TRunCase& c : cases) {
    SCOPED_TRACE(c.Script);
    // Cases must not see each other's variables. One page script leaves X at 2, and the next one
    // relies on X being unassigned.
    TOutcome o = CompileAndRun(c.Script, c.Mode);
    EXPECT_EQ(o.Output, c.Output);
    EXPECT_EQ(o.Messages, c.Messages);
    EXPECT_EQ(o.Result, c.Result);
  }
}

TEST(CompilerRuns, StatementsDoWhatTheySay) {
  // Booleans are sent as -1 for true and 0 for false. 'a' < 'B' is false because strings compare
  // by character code, 97 against 66, hence the 0 after "abc". A loop whose start is already past
  // its end does not run its body.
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
  // The line end belongs to the last piece of text, so a page that fails halfway sends only "A"
  // without one. The lone ";" closes the if statement, which is why D follows whichever branch was
  // taken.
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
  // Leaving through exit counts as a successful run. In the first loop 2 is skipped and 4 ends it,
  // leaving "13"; in the last one passes 1 and 2 skip Send, and 3 and 4 are sent.
  ExpectRuns({
      {"Send('a'); exit; Send('b')", "a", "", true},
      {"for i := 1 to 5 do begin if i = 2 then continue; if i = 4 then break; Send(i) end", "13", "", true},
      {"i := 0; while true do begin inc(i); if i > 2 then break end; Send(i)", "3", "", true},
      {"i := 0; repeat inc(i); if i < 3 then continue; Send(i) until i >= 4", "34", "", true},
  });
}

TEST(CompilerRuns, RunTimeErrorsStopAtTheirCall) {
  // A script variable keeps the type of its first assignment. An undefined variable passed
  // straight to Send is reported at the variable, while an operator reports it at its own position
  // as VAR VOID. The constant in "c := 1" was replaced by its value while compiling, so SET finds
  // an INTEGER where it needs a variable.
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
  // This prefix is 28 characters long, so the array name inside a following "Send(" is in column
  // 28 + 6 = 34 of the messages below. Changing the prefix moves every such column.
  const std::string make = "SetArray(a, INTEGER, 3, 2); ";
  // The "730" is the stored 7, the length 3 of the first dimension, and the 0 of an element not
  // yet assigned. Calling SetArray again with only a size keeps the type and both dimensions:
  // index 4 becomes valid in the second, where 0 and 1 were before. Without an earlier typed
  // array, the sizes alone are refused.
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
  // AddOutput gives 1 here. Send follows the active output, while SendTo names its own, so "a1"
  // reaches output 0 although output 1 is active.
  TOutcome o = CompileAndRun(engine, "n := AddOutput; SetActiveOutput(n); Send('x'); SendTo(0, 'a', 1); Send(n)");
  EXPECT_TRUE(o.Result) << o.Messages;
  EXPECT_EQ(engine.GetOutput(0), "a1");
  EXPECT_EQ(engine.GetOutput(1), "x1");
  // The next run writes to output 0 again, which starts empty.
  EXPECT_TRUE(engine.Execute());
  // The second run adds an output again, yet the count is 2 and not 3: the one added by the first
  // run is not kept.
  EXPECT_EQ(engine.OutputCount(), 2);
  EXPECT_EQ(engine.GetOutput(0), "a1");
}

TEST(CompilerRuns, TimeoutEndsAnEndlessLoop) {
  TWebScript engine;
  engine.SetTimeout(1);
  TOutcome o = CompileAndRun(engine, "while true do x := 1");
  EXPECT_FALSE(o.Result);
  // Only the beginning is compared, since the column depends on which call was running when the
  // second elapsed.
  EXPECT_TRUE(o.Messages.starts_with("RUNTIME ERROR: The timeout interval of 1 second(s) elapsed! [line: 1, column: "))
      << o.Messages;
}

// "s := s + e" appends to s's own text; whoever else holds the old text
// keeps it, and the statement still fails and reports as any other.
TEST(CompilerRuns, AppendingToAStringVariable) {
  // In the second case t must still be 'a' after s has grown to 'ab' and 'abc'. Then s is appended
  // to itself, which gives 'abcabc', and the three variables print as "abcabc", "a" and "c".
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
  // The hook must get the old text unchanged although the append extends it: a value already grown
  // would show as "ab>ab". On the first assignment the old value reads as empty text.
  EXPECT_EQ(changes, ">a a>ab ");
  engine.OnVarChange = nullptr;
  engine.OnDebug = [&](TWebScript*, TExpr* e) { calls += e->Name + " "; };
  engine.Execute();
  // A call is announced before its arguments are evaluated, so SET comes before the "+" inside it.
  // The "+" must be announced even where appending replaces the ordinary addition.
  EXPECT_EQ(calls, "SCRIPT SET SET + SEND ");
  EXPECT_EQ(engine.GetOutput(0), "ab");
}

// A call that ran once takes a shortcut while its variables keep their
// types; what it does must not change: failures on a later pass, the
// order in which arguments are read, the hooks and the result check.
TEST(CompilerRuns, RepeatedCallsKeepTheRules) {
  // The failures fall on later passes: 10 div i fails at i = 0 on the third, and 2147483645 can
  // take two additions before the third overflows. In the last case i is 4 once the loop is over,
  // so both conditions are true and print -1.
  ExpectRuns({
      {"for i := 2 downto 0 do Send(10 div i, ' ')", "5 10 ", "RUNTIME ERROR: Division by zero [line: 1, column: 32]",
       false},
      {"x := 2147483645; for i := 1 to 5 do x := x + 1; Send(x)", "",
       "RUNTIME ERROR: Integer overflow [line: 1, column: 44]", false},
      {"for i := 1 to 3 do if i mod 2 = 1 then Send(i) else Send('-')", "1-3", "", true},
      {"SetArray(a, FLOAT, 3); for i := 0 to 2 do a[i] := i / 2; s := 0.0; for i := 0 to 2 do s := s + a[i]; Send(s)",
       "1.5", "", true},
      {"s := 'x'; for i := 1 to 3 do begin t := s + 'y'; s := t end; Send(s, i > 2, not (i < 2))", "xyyy-1-1", "",
       true},
  });
}

TEST(CompilerRuns, RepeatedCallsReadArgumentsInOrder) {
  // BUMP(x) adds one to x and gives 0: the variable read before it keeps
  // the value it had when it was read.
  TWebScript engine;
  // The parameter is declared as a variable, because the function assigns to its argument and not
  // just reads it.
  auto bump = std::make_unique<TCompFunction>("Bump", tcInteger, std::initializer_list<TTypeCode>{tcVar | tcInteger});
  bump->OnEval = [](TComponent*, TWebScript*, int, const TArgList& args, TValue& result) {
    TExpr& v = *args.Items(0);
    v.Assign(TValue(IntegerOf(v.Eval()) + 1));
    result = TValue(0);
  };
  engine.AddFunction(std::move(bump));
  TOutcome o = CompileAndRun(engine, "x := 1; for i := 1 to 2 do Send(x + Bump(x), ' ', Bump(x) + x, ' ')");
  EXPECT_EQ(o.Messages, "");
  // On the first pass x is read as 1 and then becomes 2, giving 1 + 0; the next call makes it 3
  // before x is read, giving 0 + 3. The second pass starts from 3 in the same way and gives 3 and
  // 5.
  EXPECT_EQ(o.Output, "1 3 3 5 ");
}

TEST(CompilerRuns, RepeatedCallsFollowHostItemTypes) {
  TWebScript engine;
  engine.SetHostVariable("H", TValue(1));
  TOutcome o = CompileAndRun(engine, "for i := 1 to 2 do Send(H + 1)");
  EXPECT_EQ(o.Output, "22");
  // The host may change the type of its variable between runs, which a script assignment may not.
  // The tree is not compiled again, so whatever the "+" node kept for integers has to give way to
  // floats here and to the pattern error for text below.
  engine.SetHostVariable("H", TValue(1.5));
  EXPECT_TRUE(engine.Execute());
  EXPECT_EQ(engine.GetOutput(0), "2.52.5");
  engine.SetHostVariable("H", TValue("a"));
  EXPECT_FALSE(engine.Execute());
  EXPECT_EQ(MessageLines(engine.Msgs()),
            "RUNTIME ERROR: Bad arguments for function \"+\": Arguments: (VAR STRING, INTEGER) Parameter patterns: "
            "(INTEGER/FLOAT, INTEGER/FLOAT) (STRING, STRING) [line: 1, column: 27]");
}

TEST(CompilerRuns, RepeatedCallsTellTheHooks) {
  TWebScript engine;
  std::string calls, changes;
  engine.OnDebug = [&](TWebScript*, TExpr* e) { calls += e->Name + " "; };
  engine.OnVarChange = [&](TWebScript*, TDataItem* item, const TValue&, const TValue& now) {
    changes += item->Name + "=" + std::to_string(now.AsInteger()) + " ";
  };
  TOutcome o = CompileAndRun(engine, "for i := 1 to 2 do x := i * 3");
  EXPECT_TRUE(o.Result) << o.Messages;
  EXPECT_EQ(calls, "SCRIPT FOR SET * SET * ");
  // The loop variable is also set to 3, the value that ends the loop, and the hook hears of that
  // too. The debug hook names FOR once but SET and "*" on both passes.
  EXPECT_EQ(changes, "I=1 X=3 I=2 X=6 I=3 ");
}

// A function of values whose result breaks its declared type on the
// second call.
class TFlipFunc : public TValueFunction {
public:
  using TValueFunction::TValueFunction;
  TValueOp ValueOp(int) const override {
    // The argument 1 gives an integer as declared, and from 2 on the result is text.
    return [](const TValueArgs& a, TValue& r) { r = IntegerOf(a[0]) < 2 ? TValue(1) : TValue("x"); };
  }
};

TEST(CompilerRuns, RepeatedCallsCheckTheResult) {
  TWebScript engine;
  engine.AddFunction(MakeFunction<TFlipFunc>("Flip", tcInteger, {{tcInteger}}));
  TOutcome o = CompileAndRun(engine, "for i := 1 to 3 do Send(Flip(i))");
  // The first pass has already sent its 1 when the second breaks the declared type. The result
  // must therefore be checked on repeated calls as well, and the third pass is not reached.
  EXPECT_EQ(o.Output, "1");
  EXPECT_EQ(o.Messages, "RUNTIME ERROR: Function FLIP returns type STRING instead of INTEGER [line: 1, column: 25]");
}

}  // namespace
}  // namespace tarvel::testing
