// Tokens of the script language and the modes in which a text is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/engine/source_pos.h"

namespace tarvel {

// How a text is read: all script code, or HTML with script code between
// "<%" and "%>" (tmHtmlASP) or between "<!--" and "/-->" (tmHtmlComment).
// Any other value gives a tokenizer that yields no token.
enum TTokenizerMode : uint8_t { tmNormal = 0, tmHtmlASP = 1, tmHtmlComment = 2 };

// Kind 0 (None) is the kind of a token under construction. Keywords have
// kinds spelled like the keyword; the keyword table of ClassifyWord is made
// from the same list, so the two cannot drift apart.
#define TARVEL_TOKEN_BASIC_KINDS(X)                                                          \
  X(None) X(HtmlText) X(Separator) X(PrintStart) X(StringConst) X(IntegerConst) X(FloatConst) \
  X(Name) X(MemberName) X(SwitchStart)

#define TARVEL_TOKEN_KEYWORDS(X)                                                                  \
  X(SCRIPT) X(CONST) X(BEGIN) X(END) X(IF) X(THEN) X(ELSE) X(WHILE) X(REPEAT) X(UNTIL) X(FOR)    \
  X(TO) X(DOWNTO) X(DO) X(TRUE) X(FALSE) X(AND) X(OR) X(XOR) X(DIV) X(MOD) X(NOT) X(VAR) X(FUNC) \
  X(OPEN) X(INTEGER) X(FLOAT) X(STRING) X(BOOLEAN) X(ADD) X(MULT) X(ARRAY) X(VOID) X(ALL)

// Symbol kinds with their texts ("$" is SwitchStart, a basic kind).
#define TARVEL_TOKEN_SYMBOLS(X)                                                               \
  X(Semicolon, ";") X(Plus, "+") X(Comma, ",") X(Minus, "-") X(Colon, ":") X(Times, "*")      \
  X(Assign, ":=") X(Divide, "/") X(LeftParen, "(") X(Equal, "=") X(RightParen, ")")         \
  X(NotEqual, "<>") X(LeftBracket, "[") X(Greater, ">") X(RightBracket, "]")                \
  X(GreaterEqual, ">=") X(RightBrace, "}") X(Less, "<") X(LessEqual, "<=")

enum class TTokenKind : uint8_t {
#define TARVEL_KIND(k) k,
#define TARVEL_SYMBOL_KIND(k, text) k,
  TARVEL_TOKEN_BASIC_KINDS(TARVEL_KIND) TARVEL_TOKEN_KEYWORDS(TARVEL_KIND)
      TARVEL_TOKEN_SYMBOLS(TARVEL_SYMBOL_KIND)
#undef TARVEL_KIND
#undef TARVEL_SYMBOL_KIND
          Count
};

// The kind's name as written above ("IntegerConst", "BEGIN", "Assign").
std::string_view TokenKindName(TTokenKind kind);

struct TToken {
  TTokenKind Kind = TTokenKind::None;
  // Where the token starts; unset for a token that no start transition fixed
  // (an empty HTML piece right before "<%", an empty member name).
  TSourcePos Pos;
  // Upper-case text of a Name or MemberName, value of a StringConst, text of
  // an HtmlText; empty otherwise.
  std::string Text;
  double FloatValue = 0;
  int32_t IntegerValue = 0;
};

}  // namespace tarvel
