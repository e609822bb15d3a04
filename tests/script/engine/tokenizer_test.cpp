/*
 * Feeds short texts to the tokenizer and checks the tokens, positions and stop messages that come
 * back. Most checks are table rows: Tokens reads a row's input until ReadToken returns false or
 * throws, renders the result as one line, and that line is compared with the expected one. The
 * later tests drive a TTokenizer by hand for what the line cannot show, such as character indexes,
 * module numbers, reads after the end and two readers at work in turn. Keyword and symbol lookup
 * is also checked on its own, straight from the token lists.
 */
#include <gtest/gtest.h>

#include "script/engine/classify_word.h"
#include "token_render.h"

namespace tarvel {
namespace {

using testing_tokens::Tokens;

// One row of the tables below. A row is a full run with its own message list and tokenizer, so
// rows do not affect each other.
struct TStreamCase {
  // Decides which delimiters open and close script text, and what "%" means. A value outside the
  // known modes is allowed: the row with mode 7 expects no tokens and no error.
  TTokenizerMode Mode;
  // Written without a closing line end, yet the reader sees CR LF after it. That is why "a<b" in
  // an HTML mode gives the text a<b followed by CR LF, and why an unclosed string 'abc stops at
  // character 13 in column 5, one past the input.
  std::string Input;
  // Tokens joined by " | ", each with its line and column, both counted from 1, or "@-" where the
  // position is unset. A stop message can only be the last entry, since reading ends there.
  // Control characters and bytes from 127 up appear escaped, so the expected text needs a doubled
  // backslash in the source.
  std::string Expected;
};

// Found by GoogleTest through the namespace of the argument and used when a case is printed. The
// input is escaped so that line ends and high bytes stay readable in the report.
void PrintTo(const TStreamCase& c, std::ostream* os) {
  *os << "mode " << int(c.Mode) << ": " << testing_tokens::Escaped(c.Input);
}

// Empty because a row holds what the test needs. The suites below share this one test, so a new
// case is just a new row in the table that fits it.
class TokenStream : public ::testing::TestWithParam<TStreamCase> {};

// A traced row: in ASP mode "<%=x%>" starts with script, so the HTML before it is an empty text
// without a position. The "=" gives PrintStart at column 3, x becomes the name X at column 4, and
// the HTML after the closing delimiter is only the added CR LF, placed at column 5 where that
// delimiter begins. In the string rows, adjacent pieces join: 'a'#9'b' is one constant, placed at
// its first quote.
TEST_P(TokenStream, ReadsAsExpected) {
  // Compares the whole line at once, so an extra, missing or misplaced token fails the row even
  // when the other tokens are right.
  EXPECT_EQ(Tokens(GetParam().Mode, GetParam().Input), GetParam().Expected);
}

// Script delimiters and HTML pieces.
INSTANTIATE_TEST_SUITE_P(Html, TokenStream, ::testing::Values(
    TStreamCase{tmHtmlASP, "<%=x%>",
                "HtmlText \"\" @- | PrintStart @1:3 | Name \"X\" @1:4 | HtmlText \"\\r\\n\" @1:5"},
    TStreamCase{tmHtmlASP, "a<b", "HtmlText \"a<b\\r\\n\" @1:1"},
    TStreamCase{tmHtmlASP, "<<%x%>", "HtmlText \"<<%x%>\\r\\n\" @1:3"},
    TStreamCase{tmHtmlASP, "A<% x %>B<% %>C",
                "HtmlText \"A\" @1:1 | Name \"X\" @1:5 | HtmlText \"B\" @1:7 | HtmlText \"C\\r\\n\" @1:13"},
    TStreamCase{tmHtmlASP, "", "HtmlText \"\\r\\n\" @1:1"},
    TStreamCase{tmHtmlASP, "<%x", "HtmlText \"\" @- | Name \"X\" @1:3"},
    TStreamCase{tmHtmlASP, "\x7F\xE9\xFF", "HtmlText \"\\x7F\\xE9\\xFF\\r\\n\" @1:1"},
    TStreamCase{tmHtmlComment, "A<!--x/-->B",
                "HtmlText \"A\" @1:1 | Name \"X\" @1:6 | HtmlText \"B\\r\\n\" @1:7"},
    TStreamCase{tmHtmlComment, "<!--=1/-->",
                "HtmlText \"\" @- | PrintStart @1:5 | IntegerConst 1 @1:6 | HtmlText \"\\r\\n\" @1:7"},
    TStreamCase{tmHtmlComment, "<!- <% x", "HtmlText \"<!- <% x\\r\\n\" @1:4"},
    TStreamCase{tmHtmlComment, "<!--a//-->\r\nb/-->",
                "HtmlText \"\" @- | Name \"A\" @1:5 | Name \"B\" @2:1 | HtmlText \"\\r\\n\" @2:2"},
    TStreamCase{tmNormal, "", ""},
    TStreamCase{TTokenizerMode(7), "x := 1", ""}));

// The "%" in each mode.
INSTANTIATE_TEST_SUITE_P(Percent, TokenStream, ::testing::Values(
    TStreamCase{tmNormal, "x % y", "Name \"X\" @1:1 | Error: Invalid character (\"%\", 37) [line: 1, column: 3]"},
    TStreamCase{tmNormal, "x%", "Name \"X\" @1:1 | Error: Invalid character (\"%\", 37) [line: 1, column: 2]"},
    TStreamCase{tmHtmlComment, "<!--x % y/-->",
                "HtmlText \"\" @- | Name \"X\" @1:5 | Error: Invalid character (\"%\", 37) [line: 1, column: 7]"},
    TStreamCase{tmHtmlASP, "<%x % y%>",
                "HtmlText \"\" @- | Name \"X\" @1:3 | Error: > expected (\" \", 32) [line: 1, column: 6]"}));

// Strings and character codes.
INSTANTIATE_TEST_SUITE_P(Strings, TokenStream, ::testing::Values(
    TStreamCase{tmNormal, "'It''s'#33", "StringConst \"It's!\" @1:1"},
    TStreamCase{tmNormal, "#13#10", "StringConst \"\\r\\n\" @1:1"},
    TStreamCase{tmNormal, "x:='a'#9'b';", "Name \"X\" @1:1 | Assign @1:2 | StringConst \"a\\tb\" @1:4 | Semicolon @1:12"},
    TStreamCase{tmNormal, "#$41#$ff''", "StringConst \"A\\xFF\" @1:1"},
    TStreamCase{tmNormal, "''", "StringConst \"\" @1:1"},
    TStreamCase{tmNormal, "'\xE9\x80'", "StringConst \"\\xE9\\x80\" @1:1"},
    TStreamCase{tmNormal, "'a\nb'", "StringConst \"a\\nb\" @1:1"},
    TStreamCase{tmNormal, "#255", "StringConst \"\\xFF\" @1:1"},
    TStreamCase{tmNormal, "#256", "Error: Invalid char constant \"256\" [line: 1, column: 5]"},
    TStreamCase{tmNormal, "#$100", "Error: Invalid char constant \"$100\" [line: 1, column: 6]"},
    TStreamCase{tmNormal, "#99999999999", "Error: Invalid char constant \"99999999999\" [line: 1, column: 13]"},
    TStreamCase{tmNormal, "#x", "Error: Number expected (\"x\", 120) [line: 1, column: 2]"},
    TStreamCase{tmNormal, "#$g", "Error: Hexadecimal digit expected (\"g\", 103) [line: 1, column: 3]"},
    TStreamCase{tmNormal, "'abc",
                "Error: End of string constant not found (end of line) (\"\\r\", 13) [line: 1, column: 5]"},
    TStreamCase{tmNormal, "'a'x", "Error: Invalid character (\"x\", 120) [line: 1, column: 4]"}));

// Numbers.
INSTANTIATE_TEST_SUITE_P(Numbers, TokenStream, ::testing::Values(
    TStreamCase{tmNormal, "2147483647", "IntegerConst 2147483647 @1:1"},
    TStreamCase{tmNormal, "2147483648", "Error: Invalid integer constant \"2147483648\" [line: 1, column: 11]"},
    TStreamCase{tmNormal, "$FFFFFFFF", "IntegerConst -1 @1:1"},
    TStreamCase{tmNormal, "$7fffffff $0000000010", "IntegerConst 2147483647 @1:1 | IntegerConst 16 @1:11"},
    TStreamCase{tmNormal, "$100000000", "Error: Invalid hexadezimal constant \"$100000000\" [line: 1, column: 11]"},
    TStreamCase{tmNormal, "$", "Error: Hexadecimal digit expected (\"\\r\", 13) [line: 1, column: 2]"},
    TStreamCase{tmNormal, "1.5 2e3 2.5E-3 7.", "FloatConst 1.5 @1:1 | FloatConst 2000 @1:5 | FloatConst 0.0025 @1:9 | FloatConst 7 @1:16"},
    TStreamCase{tmNormal, "1.5e ", "Error: Number or minus expected (\" \", 32) [line: 1, column: 5]"},
    TStreamCase{tmNormal, "1e+", "Error: Number expected (\"\\r\", 13) [line: 1, column: 4]"},
    TStreamCase{tmNormal, "1e400", "Error: Invalid floating point constant \"1e400\" [line: 1, column: 6]"},
    TStreamCase{tmNormal, "1e-400", "FloatConst 0 @1:1"},
    TStreamCase{tmNormal, "1x", "Error: Number, point or exponent expected (\"x\", 120) [line: 1, column: 2]"},
    TStreamCase{tmNormal, "1.2.3", "Error: Number or exponent expected (\".\", 46) [line: 1, column: 4]"},
    TStreamCase{tmNormal, "-1", "Minus @1:1 | IntegerConst 1 @1:2"}));

// Names, members, keywords and symbols.
INSTANTIATE_TEST_SUITE_P(Words, TokenStream, ::testing::Values(
    TStreamCase{tmNormal, "a. b", "Name \"A\" @1:1 | MemberName \"\" @- | Name \"B\" @1:4"},
    TStreamCase{tmNormal, "a.b.c_1", "Name \"A\" @1:1 | MemberName \"B\" @1:3 | MemberName \"C_1\" @1:5"},
    TStreamCase{tmNormal, "f(x).y",
                "Name \"F\" @1:1 | LeftParen @1:2 | Name \"X\" @1:3 | RightParen @1:4 | MemberName \"\" @- | "
                "MemberName \"Y\" @1:6"},
    TStreamCase{tmNormal, "a[1].b",
                "Name \"A\" @1:1 | LeftBracket @1:2 | IntegerConst 1 @1:3 | RightBracket @1:4 | MemberName \"B\" @1:6"},
    TStreamCase{tmNormal, "begin End wHiLe _x9", "BEGIN @1:1 | END @1:7 | WHILE @1:11 | Name \"_X9\" @1:17"},
    TStreamCase{tmNormal, "x{comment}", "Error: Invalid character (\"{\", 123) [line: 1, column: 2]"},
    TStreamCase{tmNormal, "x {comment}y", "Name \"X\" @1:1 | Name \"Y\" @1:12"},
    TStreamCase{tmNormal, "x {} { never closed", "Name \"X\" @1:1"},
    TStreamCase{tmNormal, "a\x80", "Error: Invalid character (\"\\x80\", 128) [line: 1, column: 2]"},
    TStreamCase{tmNormal, "\x7F", "Error: Invalid character (\"\\x7F\", 127) [line: 1, column: 1]"},
    TStreamCase{tmNormal, "{$I 'lib'}", "SwitchStart @1:2 | Name \"I\" @1:3 | StringConst \"lib\" @1:5 | RightBrace @1:10"},
    TStreamCase{tmNormal, "{$ I}", "SwitchStart @1:2 | Error: Name of compiler switch expected (\" \", 32) [line: 1, column: 3]"},
    TStreamCase{tmNormal, ":= : <> <= >= < > = + - * / ( ) [ ] , ; }",
                "Assign @1:1 | Colon @1:4 | NotEqual @1:6 | LessEqual @1:9 | GreaterEqual @1:12 | Less @1:15 | "
                "Greater @1:17 | Equal @1:19 | Plus @1:21 | Minus @1:23 | Times @1:25 | Divide @1:27 | "
                "LeftParen @1:29 | RightParen @1:31 | LeftBracket @1:33 | RightBracket @1:35 | Comma @1:37 | "
                "Semicolon @1:39 | RightBrace @1:41"},
    TStreamCase{tmNormal, "a<b", "Name \"A\" @1:1 | Less @1:2 | Name \"B\" @1:3"},
    TStreamCase{tmNormal, "a<.", "Name \"A\" @1:1 | Error: \">\" or \"=\" expected (\".\", 46) [line: 1, column: 3]"},
    TStreamCase{tmNormal, "a:.", "Name \"A\" @1:1 | Error: \"=\" expected. (\".\", 46) [line: 1, column: 3]"},
    TStreamCase{tmNormal, "/-", "Divide @1:1 | Minus @1:2"}));

// Comments and line ends: CR LF text as the machine counts it, and LF text
// counted the same way.
INSTANTIATE_TEST_SUITE_P(LineEnds, TokenStream, ::testing::Values(
    TStreamCase{tmNormal, "a // c\r\nb", "Name \"A\" @1:1 | Name \"B\" @2:1"},
    TStreamCase{tmNormal, "a // c\nb", "Name \"A\" @1:1 | Name \"B\" @2:1"},
    TStreamCase{tmNormal, "a // c", "Name \"A\" @1:1"},
    TStreamCase{tmNormal, "a\n\n  b", "Name \"A\" @1:1 | Name \"B\" @3:3"},
    TStreamCase{tmNormal, "a\r\n\r\n  b", "Name \"A\" @1:1 | Name \"B\" @3:3"},
    TStreamCase{tmNormal, "a\rb", "Name \"A\" @1:1 | Name \"B\" @2:1"},
    TStreamCase{tmNormal, "'x\ny' z", "StringConst \"x\\ny\" @1:1 | Name \"Z\" @2:4"},
    TStreamCase{tmNormal, "{\n}\n%", "Error: Invalid character (\"%\", 37) [line: 3, column: 1]"},
    TStreamCase{tmHtmlASP, "a\nb<%\nx%>", "HtmlText \"a\\nb\" @1:1 | Name \"X\" @3:1 | HtmlText \"\\r\\n\" @3:2"}));

// The rendered lines leave out the character index, so it is checked here on a text that mixes CR
// LF with a bare LF.
TEST(Tokenizer, KeepsCharacterIndexesAcrossLineEnds) {
  TMsgs msgs;
  // Counting from 1, a is character 1, CR and LF are 2 and 3, and bb starts at 4. The bare LF is
  // character 6, so cc starts at 7: it counts as one character, although it ends a line just as CR
  // LF does.
  TTokenizer t("a\r\nbb\ncc", "*MainModule*", msgs, tmNormal);
  TToken tok;
  std::vector<TSourcePos> positions;
  while (t.ReadToken(tok)) positions.push_back(tok.Pos);
  // Stops the test here if the count is wrong, because the next lines index into the vector.
  ASSERT_EQ(positions.size(), 3u);
  // The fields are character index, line, column and module index. The module is 0 because the
  // tokenizer's module is the first one in this message list.
  EXPECT_EQ(positions[1], (TSourcePos{4, 2, 1, 0}));
  EXPECT_EQ(positions[2], (TSourcePos{7, 3, 1, 0}));
}

TEST(Tokenizer, StopsForGoodOnceUsedUp) {
  TMsgs msgs;
  TTokenizer t("x", "*MainModule*", msgs, tmNormal);
  TToken tok;
  EXPECT_TRUE(t.ReadToken(tok));
  EXPECT_FALSE(t.ReadToken(tok));
  // Asking again after the end must give false once more, without an exception and without
  // starting over.
  EXPECT_FALSE(t.ReadToken(tok));
}

TEST(Tokenizer, RegistersItsModuleAndPlacesMessagesInIt) {
  TMsgs msgs;
  // Takes index 0, so the module that the tokenizer registers for itself gets index 1.
  msgs.RegisterModule("*MainModule*");
  TTokenizer t("\n  x%", "lib.vuz", msgs, tmNormal);
  // Before the first read the start position is unset but already carries the module index.
  EXPECT_EQ(t.StartPos(), TSourcePos::Unset(1));
  TToken tok;
  EXPECT_TRUE(t.ReadToken(tok));
  EXPECT_EQ(tok.Pos.ModuleIndex, 1);
  EXPECT_THROW(t.ReadToken(tok), EScriptError);
  // Registering modules adds no message, so the error is the first entry. The file name appears
  // here, while the table rows, which read from *MainModule*, expect messages without one.
  EXPECT_EQ(msgs.Items(0).FormattedText(),
            "Error: Invalid character (\"%\", 37) [line: 2, column: 4, file: lib.vuz]");
}

TEST(Tokenizer, ModesReadTheSameMachineSideBySide) {
  // Two tokenizers of different modes interleaved: the mode-dependent
  // transitions come from each reader, not from the shared machine.
  TMsgs msgs;
  // In ASP mode this text gives three tokens: an empty HTML text, the name A, and the HTML after
  // the closing delimiter.
  TTokenizer asp("<%a%>", "asp", msgs, tmHtmlASP);
  TTokenizer normal("b % c", "normal", msgs, tmNormal);
  TToken tok;
  // This first token is the empty HTML text before the script; the name comes with the next read
  // of asp.
  ASSERT_TRUE(asp.ReadToken(tok));
  // Reads b, which leaves the normal reader just before its "%" while the other reader goes on to
  // its own.
  ASSERT_TRUE(normal.ReadToken(tok));
  ASSERT_TRUE(asp.ReadToken(tok));
  EXPECT_EQ(tok.Text, "A");
  // For this reader "%" followed by ">" closes the script, so HTML follows.
  ASSERT_TRUE(asp.ReadToken(tok));
  EXPECT_EQ(tok.Kind, TTokenKind::HtmlText);
  // The same character is invalid in normal mode, even though the other reader has just accepted
  // it.
  EXPECT_THROW(normal.ReadToken(tok), EScriptError);
}

TEST(ClassifyWord, KnowsEveryKeywordInAnyCaseAndEverySymbol) {
// Turns a list entry into two checks, one with the keyword as spelled in the list and one in lower
// case. The cast to unsigned char is needed because std::tolower is undefined for negative values.
#define CHECK_KEYWORD(k)                                                  \
  EXPECT_EQ(ClassifyWordText(#k), TTokenKind::k);                         \
  {                                                                       \
    std::string lower = #k;                                               \
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c))); \
    EXPECT_EQ(ClassifyWordText(lower), TTokenKind::k) << lower;           \
  }
  // The checks are generated from the token lists, so a keyword or symbol added there is tested
  // without a change here.
  TARVEL_TOKEN_KEYWORDS(CHECK_KEYWORD)
#undef CHECK_KEYWORD
#define CHECK_SYMBOL(k, text) EXPECT_EQ(ClassifyWordText(text), TTokenKind::k) << text;
  TARVEL_TOKEN_SYMBOLS(CHECK_SYMBOL)
#undef CHECK_SYMBOL
  EXPECT_EQ(ClassifyWordText("$"), TTokenKind::SwitchStart);
  // Near misses and unknown text: BEGI is one letter short of BEGIN and BEGINS one letter too
  // long. Name is also the answer for empty text and for "%", so getting Name back does not prove
  // that the text is a valid name.
  for (const char* name : {"BEGINS", "BEGI", "INTEGERS", "x", "", "%", "!="}) {
    EXPECT_EQ(ClassifyWordText(name), TTokenKind::Name) << name;
  }
}

// The kind alone identifies a keyword. Code that needs its spelling cannot take it from the
// token's text, which is filled for names.
TEST(Tokenizer, KeywordTokensCarryNoText) {
  TMsgs msgs;
  TTokenizer t("begin", "*MainModule*", msgs, tmNormal);
  TToken tok;
  ASSERT_TRUE(t.ReadToken(tok));
  EXPECT_EQ(tok.Kind, TTokenKind::BEGIN);
  EXPECT_EQ(tok.Text, "");
}

}  // namespace
}  // namespace tarvel
