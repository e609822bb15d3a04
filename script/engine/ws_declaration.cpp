// The declaration syntax of function components:
//   declaration -> Name [pattern {"," pattern}] [":" ["ARRAY"] type {type} [";"]]
//   pattern     -> "(" [param {"," param}] ")"
//   param       -> ["VAR" | "FUNC"] ["ARRAY"] type {type} ["OPEN"]
#include <array>
#include <optional>
#include <utility>

#include "script/engine/msgs.h"
#include "script/engine/tokenizer.h"
#include "script/engine/ws_lib.h"

namespace tarvel {

namespace {

using K = TTokenKind;

// Each type word with the code it adds to a parameter or result, where several are ORed together.
// VAR, FUNC, ARRAY and OPEN are absent because their place in the syntax matters, so the parse
// methods test for them directly.
constexpr std::array<std::pair<K, TTypeCode>, 8> kTypeNames{{{K::INTEGER, tcInteger},
                                                              {K::FLOAT, tcFloat},
                                                              {K::STRING, tcString},
                                                              {K::BOOLEAN, tcBoolean},
                                                              {K::MULT, tcMult},
                                                              {K::ADD, tcAdd},
                                                              {K::ALL, tcAll},
                                                              {K::VOID, tcVoid}}};

// Recursive descent that looks only at the current token: Peek tests it, Accept consumes it only
// on a match, and errors leave through Stop. Parse reads the tokenizer forward once, so each text
// needs a parser of its own.
class TDeclarationParser {
public:
  TDeclarationParser(std::string_view text, std::string_view moduleName)
      : Tokens_(text, moduleName, Msgs_, tmNormal) {}

  TFunctionDeclaration Parse() {
    TFunctionDeclaration d;
    if (!Tokens_.Peek(K::Name)) Stop("Name expected");
    d.Name = Tokens_.Current()->Text;
    Tokens_.Skip();
    ParsePatterns(d);
    if (Tokens_.Accept(K::Colon)) d.ResultType = ParseResult();
    return d;
  }

private:
  // Relies on AddStop raising: TypeName has no value to return after calling this.
  [[noreturn]] void Stop(std::string text) { Msgs_.AddStop(Tokens_.LastPos(), std::move(text)); }

  // Without "(" the function has one empty pattern.
  void ParsePatterns(TFunctionDeclaration& d) {
    if (!Tokens_.Accept(K::LeftParen)) {
      d.Patterns.emplace_back();
      return;
    }
    do {
      // The first "(" was consumed before the loop, so only later patterns must bring their own.
      // In "F(INTEGER), (FLOAT)" Patterns is empty on the first pass and holds one entry on the
      // second, where "(" is required.
      if (!d.Patterns.empty() && !Tokens_.Accept(K::LeftParen)) Stop("\"(\" expected.");
      d.Patterns.push_back(ParsePattern());
    } while (Tokens_.Accept(K::Comma));
  }

  TTypes ParsePattern() {
    TTypes pattern;
    if (Tokens_.Accept(K::RightParen)) return pattern;
    for (;;) {
      pattern.Add(ParseParameter());
      if (Tokens_.Accept(K::RightParen)) return pattern;
      if (!Tokens_.Accept(K::Comma)) Stop("\")\" expected.");
    }
  }

  TTypeCode ParseParameter() {
    // The codes are ORed into one value: "VAR ARRAY INTEGER FLOAT" gives tcVar | tcArray |
    // tcInteger | tcFloat.
    TTypeCode code = Tokens_.Accept(K::VAR) ? tcVar : Tokens_.Accept(K::FUNC) ? tcFunc : 0;
    if (Tokens_.Accept(K::ARRAY)) code |= tcArray;
    // The delimiter is only peeked at, because ParsePattern consumes it to decide whether another
    // parameter follows.
    while (!Tokens_.Peek(K::RightParen) && !Tokens_.Peek(K::Comma)) {
      code |= TypeName();
      // OPEN ends the parameter at once, so a type after it makes ParsePattern stop for want of
      // ")".
      if (Tokens_.Accept(K::OPEN)) return code | tcOpen;
    }
    return code;
  }

  TTypeCode ParseResult() {
    TTypeCode code = Tokens_.Accept(K::ARRAY) ? tcArray : 0;
    while (Tokens_.HasToken() && !Tokens_.Accept(K::Semicolon)) code |= TypeName();
    return code;
  }

  // The current token as a type name, which is consumed.
  TTypeCode TypeName() {
    for (auto [kind, code] : kTypeNames) {
      if (Tokens_.Accept(kind)) return code;
    }
    Stop("Name of a type or \")\" expected");
  }

  // Must stay declared before Tokens_, whose constructor receives it: members are built in
  // declaration order.
  TMsgs Msgs_;  // a list of its own, dropped with the parser
  TTokenizer Tokens_;
};

}  // namespace

TFunctionDeclaration ParseDeclaration(std::string_view text, std::string_view moduleName) {
  return TDeclarationParser(text, moduleName).Parse();
}

}  // namespace tarvel
