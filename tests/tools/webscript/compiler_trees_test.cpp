// What the compiler builds: script text in, tree out, one line per case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_case.h"

namespace tarvel::testing {
namespace {

// Compares the tree built from a script with its expected form, written as nested calls with names
// in upper case. ExpectTrees compiles each case without running it, requires that nothing was
// reported, and then compares the whole tree text. The root is a SCRIPT node holding the
// statements in order, and HTML cases only differ in the tokenizer mode they pass along.
struct TTreeCase {
  std::string Script;
  std::string Tree;
  TTokenizerMode Mode = tmNormal;
};

void ExpectTrees(const std::vector<TTreeCase>& cases) {
  for (const TTreeCase& c : cases) {
    SCOPED_TRACE(c.Script);
    // Nothing is run, so scripts may use variables that are never assigned, and may contain calls
    // that a run would refuse.
    TOutcome o = CompileAndRun(c.Script, c.Mode, false);
    // A failed compilation shows its message here, which explains the tree mismatch that would
    // follow.
    EXPECT_EQ(o.Messages, "");
    EXPECT_EQ(o.Tree, c.Tree);
  }
}

TEST(CompilerTrees, StatementsAndSeparators) {
  // A ";" with no statement before it yields an empty SCRIPT node, while one that merely ends a
  // statement yields nothing. REPEAT holds its condition first, then the body, and FOR carries its
  // step, 1 or -1, as the fourth argument. A declaration leaves no node, so "if x then const c =
  // 1" ends up as an IF with only its condition.
  ExpectTrees({
      {"", "SCRIPT()"},
      {"x := 1", "SCRIPT(SET(X, 1))"},
      {"x := 1;", "SCRIPT(SET(X, 1))"},
      {";", "SCRIPT(SCRIPT())"},
      {"x := 1;;y := 2", "SCRIPT(SET(X, 1), SCRIPT(), SET(Y, 2))"},
      {"begin x := 1 end", "SCRIPT(BEGIN(SET(X, 1)))"},
      {"begin x := 1; end", "SCRIPT(BEGIN(SET(X, 1)))"},
      {"begin end; begin ; end", "SCRIPT(BEGIN(), BEGIN(SCRIPT()))"},
      {"if x then y := 1", "SCRIPT(IF(X, SET(Y, 1)))"},
      {"if x then y := 1 else y := 2", "SCRIPT(IF(X, SET(Y, 1), SET(Y, 2)))"},
      {"if x then begin y := 1 end else begin end", "SCRIPT(IF(X, BEGIN(SET(Y, 1)), BEGIN()))"},
      {"if x then const c = 1", "SCRIPT(IF(X))"},
      {"while x < 3 do inc(x)", "SCRIPT(WHILE(<(X, 3), INC(X)))"},
      {"repeat inc(x); Send(x) until x > 2", "SCRIPT(REPEAT(>(X, 2), INC(X), SEND(X)))"},
      {"repeat inc(x) until x > 2", "SCRIPT(REPEAT(>(X, 2), INC(X)))"},
      {"repeat until true", "SCRIPT(REPEAT(TRUE))"},
      {"for i := 1 to 3 do Send(i)", "SCRIPT(FOR(I, 1, 3, 1, SEND(I)))"},
      {"for i := n downto 1 do ;", "SCRIPT(FOR(I, N, 1, -1, SCRIPT()))"},
      {"a[1, 2] := 5", "SCRIPT(SET(A[1, 2], 5))"},
      {"x := a[i + 1]", "SCRIPT(SET(X, A[+(I, 1)]))"},
      // Comments and line ends are only blanks.
      {"x := 1; { one }\r\n// two\ny := 2 // three", "SCRIPT(SET(X, 1), SET(Y, 2))"},
  });
}

TEST(CompilerTrees, ConstantsAreReadByValue) {
  // The value of a constant is worked out at its declaration and put in wherever the name occurs,
  // so c itself does not appear in the tree. That is how d, declared as c + c, becomes 'aa'.
  ExpectTrees({
      {"const c = 2 + 3; x := c", "SCRIPT(SET(X, 5))"},
      {"const c = 'a'; const d = c + c; Send(d)", "SCRIPT(SEND('aa'))"},
      // Assigning to a constant compiles; the call refuses it when run.
      {"const c = 2; c := 1", "SCRIPT(SET(2, 1))"},
      // A declaration without a name declares nothing.
      {"const; x := 1", "SCRIPT(SET(X, 1))"},
  });
}

TEST(CompilerTrees, HtmlPiecesAreStatementsAndSeparators) {
  // Text before, between and after the code becomes SEND calls, even when it is empty, and the
  // last piece gets the line end. An empty page therefore still has one statement. Text inside
  // begin or if becomes part of that statement, as 'B' and 'C' become the two branches.
  ExpectTrees({
      {"A<% if x then %>B<% else %>C<% ; %>D",
       "SCRIPT(SEND('A'), IF(X, SEND('B'), SEND('C')), SCRIPT(), SEND('D'#13#10))", tmHtmlASP},
      {"", "SCRIPT(SEND(#13#10))", tmHtmlASP},
      {"", "SCRIPT(SEND(#13#10))", tmHtmlComment},
      {"<%= 1 + x %>", "SCRIPT(SEND(''), SEND(+(1, X)), SEND(#13#10))", tmHtmlASP},
      {"<% x := 1 %><% y := 2 %>", "SCRIPT(SEND(''), SET(X, 1), SEND(''), SET(Y, 2), SEND(#13#10))", tmHtmlASP},
      {"<p><% begin %>it's<% end %>", "SCRIPT(SEND('<p>'), BEGIN(SEND('it''s')), SEND(#13#10))", tmHtmlASP},
      {"A<!-- x := 1 /-->B", "SCRIPT(SEND('A'), SET(X, 1), SEND('B'#13#10))", tmHtmlComment},
      {"<!--= 'q' /-->", "SCRIPT(SEND(''), SEND('q'), SEND(#13#10))", tmHtmlComment},
  });
}

TEST(CompilerTrees, OperatorsByPrecedenceAndFolding) {
  // AND binds like "*", OR and XOR like "+", and comparisons bind loosest, so "a xor b <> c"
  // compares the result of the XOR. NOT takes only the operand next to it. Operators of one level
  // group from the left: 1 + 2 folds to 3, but once Y has joined, the final 3 has no constant to
  // its left and stays separate. A function call such as LENGTH is kept even when its argument is
  // constant.
  ExpectTrees({
      {"x := 2 + 3 * 4", "SCRIPT(SET(X, 14))"},
      {"x := (2 + 3) * 4", "SCRIPT(SET(X, 20))"},
      {"x := -(2)", "SCRIPT(SET(X, -2))"},
      {"x := -y", "SCRIPT(SET(X, ~(Y)))"},
      {"x := +y", "SCRIPT(SET(X, Y))"},
      {"x := not y", "SCRIPT(SET(X, NOT(Y)))"},
      {"x := not true", "SCRIPT(SET(X, FALSE))"},
      {"x := 'a' < 'b'", "SCRIPT(SET(X, TRUE))"},
      {"x := 'ab' + 'c'", "SCRIPT(SET(X, 'abc'))"},
      {"x := 7 / 2", "SCRIPT(SET(X, 3.5))"},
      {"x := 7 div 2 + 7 mod 2", "SCRIPT(SET(X, 4))"},
      {"x := a or b and c", "SCRIPT(SET(X, OR(A, AND(B, C))))"},
      {"x := not a = b", "SCRIPT(SET(X, =(NOT(A), B)))"},
      {"x := a - b - c", "SCRIPT(SET(X, -(-(A, B), C)))"},
      {"x := a < b < c", "SCRIPT(SET(X, <(<(A, B), C)))"},
      {"x := a xor b <> c", "SCRIPT(SET(X, <>(XOR(A, B), C)))"},
      // Only operations fold; the constant left of a variable does not.
      {"x := 1 + 2 + y + 3", "SCRIPT(SET(X, +(+(3, Y), 3)))"},
      {"x := length('abc')", "SCRIPT(SET(X, LENGTH('abc')))"},
      {"x := string + integer + float + boolean", "SCRIPT(SET(X, 30))"},
      {"x := 1.5; y := $FF; z := 'It''s'#33; t := #9'a'",
       "SCRIPT(SET(X, 1.5), SET(Y, 255), SET(Z, 'It''s!'), SET(T, #9'a'))"},
  });
}

TEST(CompilerTrees, CallsMembersAndArguments) {
  // Chains are built from the left, so "obj.Length.Send" wraps LENGTH(OBJ) in SEND. Assigning to a
  // member passes the value as the last argument of the same call, giving SEND(OBJ, 5) with no
  // SET. What stands before the dot decides the form: a variable becomes the first argument, while
  // a function name stays the function called and takes the member's name as upper-case text.
  ExpectTrees({
      {"Send", "SCRIPT(SEND())"},
      {"Send()", "SCRIPT(SEND())"},
      {"Send(1, 'a', x)", "SCRIPT(SEND(1, 'a', X))"},
      {"exit", "SCRIPT(EXIT())"},
      {"x := AddOutput", "SCRIPT(SET(X, ADDOUTPUT()))"},
      // A member is a function whose first argument is the object.
      {"obj.Send(1)", "SCRIPT(SEND(OBJ, 1))"},
      {"obj.Send := 5", "SCRIPT(SEND(OBJ, 5))"},
      {"obj.Length.Send", "SCRIPT(SEND(LENGTH(OBJ)))"},
      {"obj.Send(1).Length", "SCRIPT(LENGTH(SEND(OBJ, 1)))"},
      {"x := obj.Length", "SCRIPT(SET(X, LENGTH(OBJ)))"},
      {"a[1].Send", "SCRIPT(SEND(A[1]))"},
      // A member of a function name is a text argument of the function.
      {"Send.Length(1)", "SCRIPT(SEND('LENGTH', 1))"},
      {"Send.Length := 5", "SCRIPT(SEND('LENGTH', 5))"},
  });
}

}  // namespace
}  // namespace tarvel::testing
