// The utility library's string functions and their bounds.
#include <gtest/gtest.h>

#include "tests/script/libs/lib_script.h"

namespace tarvel::testing {
namespace {

// These tests run short scripts that call the string functions and compare what they send, with
// emphasis on positions and lengths outside the string. The tables hold whole statements, so Check
// passes false and each case calls Send itself. An expected text beginning with "! " is an error
// message. Brackets around a result make empty strings and trailing blanks visible.
class UtilsText : public ::testing::Test {
protected:
  void Check(std::initializer_list<TCase> cases) { CheckCases(S, cases, false); }
  TLibScript S;
};

// Positions count from 1. Copy treats a start below 1 as 1 without shortening the count, so a
// start of -5 with count 2 still gives "ab"; a count past the end is trimmed. Pos is
// case-sensitive and returns 0 both for no match and for an empty pattern.
TEST_F(UtilsText, CopyAndPosBounds) {
  Check({{"Send(Copy('abcdef', 3, 100))", "cdef"},
         {"Send(Copy('abcdef', 0, 2))", "ab"},
         {"Send(Copy('abcdef', -5, 2))", "ab"},
         {"Send(Copy('abcdef', 6, 1))", "f"},
         {"Send('[', Copy('abcdef', 7, 1), ']')", "[]"},
         {"Send('[', Copy('abcdef', 2, 0), ']')", "[]"},
         {"Send('[', Copy('abcdef', 2, -1), ']')", "[]"},
         {"Send(Pos('cd', 'abcdef'))", "3"},
         {"Send(Pos('abc', 'abc'))", "1"},
         {"Send(Pos('', 'abc'))", "0"},
         {"Send(Pos('C', 'abc'))", "0"},
         {"Send(Pos('abcd', 'abc'))", "0"}});
}

// Insert moves an outside position to the nearer end, whereas Delete does nothing when its start
// is 0 or past the end, unlike Copy, which accepts 0. SetLength pads with blanks, takes a negative
// length as 0 and reports a huge one as an error. Insert needs a variable to write its result to,
// so a literal is refused.
TEST_F(UtilsText, InsertDeleteAndSetLengthChangeTheVariable) {
  Check({{"s := 'abc'; Insert('X', s, 0); Send(s)", "Xabc"},
         {"s := 'abc'; Insert('X', s, 1); Send(s)", "Xabc"},
         {"s := 'abc'; Insert('X', s, 3); Send(s)", "abXc"},
         {"s := 'abc'; Insert('X', s, 4); Send(s)", "abcX"},
         {"s := 'abc'; Insert('X', s, 99); Send(s)", "abcX"},
         {"s := 'abcdef'; Delete(s, 1, 2); Send(s)", "cdef"},
         {"s := 'abcdef'; Delete(s, 5, 100); Send(s)", "abcd"},
         {"s := 'abcdef'; Delete(s, 0, 2); Send(s)", "abcdef"},
         {"s := 'abcdef'; Delete(s, 7, 1); Send(s)", "abcdef"},
         {"s := 'abcdef'; Delete(s, 2, 0); Send(s)", "abcdef"},
         {"s := 'abcdef'; Delete(s, 2, -3); Send(s)", "abcdef"},
         {"s := 'abc'; SetLength(s, 1); Send(s)", "a"},
         {"s := 'abc'; SetLength(s, 5); Send('[', s, ']')", "[abc  ]"},
         {"s := 'abc'; SetLength(s, -1); Send('[', s, ']')", "[]"},
         {"s := 'abc'; SetLength(s, 2000000000)", "! Out of memory"},
         {"Insert('X', 'abc', 1)", "! Function INSERT expects type VAR STRING instead of type STRING at argument 2"}});
}

// Leaving the mode out is not the same as passing 0: without it only the first exact match is
// replaced, while 0 acts like rfAllIgnoreCase. rfIgnoreCase alone stops after the first match,
// giving "a-bx". Matches are taken from the left without overlapping, so 'aa' in 'aaa' is found
// once and gives "ba". An invalid mode is an error even when the pattern does not occur.
TEST_F(UtilsText, StringReplaceModes) {
  Check({{"Send(StringReplace('aXbx', 'x', '-'))", "aXb-"},
         {"Send(StringReplace('aXbx', 'x', '-', 0))", "a-b-"},
         {"Send(StringReplace('aXbx', 'x', '-', rfAllIgnoreCase))", "a-b-"},
         {"Send(StringReplace('aXbx', 'x', '-', rfReplaceAll))", "aXb-"},
         {"Send(StringReplace('aXbx', 'x', '-', rfIgnoreCase))", "a-bx"},
         {"Send(StringReplace('aaa', 'a', 'aa', rfReplaceAll))", "aaaaaa"},  // inserted text is not searched
         // one character, as pages escape: at both ends, side by side, first only
         {"Send(StringReplace('&a&&b&', '&', '&amp;', rfReplaceAll))", "&amp;a&amp;&amp;b&amp;"},
         {"Send(StringReplace('<a<', '<', ''), StringReplace('x<', '<', '&lt;', rfReplaceAll))", "a<x&lt;"},
         {"s := ''; Send(StringReplace(s, '<', '&lt;', rfReplaceAll), StringReplace('', '<', '&lt;'), '.')", "."},
         {"Send(StringReplace('abc', '', '-', rfReplaceAll))", "abc"},
         // longer patterns: at both ends, overlapping, not fitting, the whole text
         {"Send(StringReplace('abab-ab', 'ab', '<>', rfReplaceAll))", "<><>-<>"},
         {"Send(StringReplace('aaaa', 'aa', 'b', rfReplaceAll))", "bb"},
         {"Send(StringReplace('aaa', 'aa', 'b', rfReplaceAll))", "ba"},
         {"Send(StringReplace('ab', 'abc', '-', rfReplaceAll))", "ab"},
         {"Send(StringReplace('a-b', 'a-b', '', rfReplaceAll))", ""},
         {"Send(StringReplace('xaby', 'aby', '.', rfReplaceAll))", "x."},
         // nothing to replace: the same text, and appending to it leaves the source alone
         {"s := 'abc'; t := StringReplace(s, 'x', '-', rfReplaceAll); t := t + '!'; Send(s, t)", "abcabc!"},
         {"Send(StringReplace('abc', 'X', '-', rfAllIgnoreCase), StringReplace('abc', 'd', '-'))", "abcabc"},
         {"Send(StringReplace('abc', 'x', '-', 5))", "! Invalid arg. (5)"},
         {"Send(StringReplace('aXbx', 'x', '-', 5))", "! Invalid arg. (5)"},
         {"Send(StringReplace('aXbx', 'x', '-', -1))", "! Invalid arg. (-1)"}});
}

// CompareStr returns the difference of the first unequal character codes, 97 - 66 = 31 for 'a' and
// 'B', or else the difference in length, 2 - 4 = -2. CompareText compares in upper case: 65 - 91 =
// -26, where lower case would give 97 - 91 = 6. The Ansi comparisons give just the sign, so "-110"
// reads as -1, 1, 0.
TEST_F(UtilsText, CaseAndComparison) {
  Check({{"Send(UpperCase('abz-AZ1'))", "ABZ-AZ1"},
         {"Send(LowerCase('ABZ-az1'))", "abz-az1"},
         {"Send(AnsiUpperCase('abc'), AnsiLowerCase('DEF'))", "ABCdef"},
         {"Send(CompareStr('a', 'B'))", "31"},
         {"Send(CompareStr('abc', 'ab'))", "1"},
         {"Send(CompareStr('ab', 'abcd'))", "-2"},
         {"Send(CompareStr('abc', 'abc'))", "0"},
         {"Send(CompareText('abc', 'ABD'))", "-1"},
         {"Send(CompareText('abc', 'ABC'))", "0"},
         {"Send(CompareText('a', '['))", "-26"},  // 'A' against '['
         {"Send(AnsiCompareStr('a', 'b'), AnsiCompareStr('b', 'a'), AnsiCompareStr('a', 'a'))", "-110"},
         {"Send(AnsiCompareText('ABC', 'abc'), AnsiCompareText('abd', 'ABC'))", "01"}});
}

}  // namespace
}  // namespace tarvel::testing
