// Variable references, function calls, members and argument lists.
//
// A member is an ordinary function whose first argument is the object:
// "A.B(1)" calls B with (A, 1), "A.B := 5" calls B with (A, 5), and
// "F.M(1)" on a function F calls F with ("M", 1).
#include <utility>

#include "script/engine/compiler.h"
#include "script/engine/data_item.h"
#include "script/engine/tokenizer.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {
using K = TTokenKind;
}  // namespace

// varref -> Name ["[" expression {"," expression} "]"]
// A new name declares a variable; a constant's name reads its value now.
std::unique_ptr<TExpr> TCompiler::CompileVarRef() {
  TTokenizer& t = Tokens();
  if (!t.Peek(K::Name)) Stop("Name expected");
  const std::string name = t.Current()->Text;
  const TSourcePos pos = t.Current()->Pos;
  t.Skip();
  TDataItem* item = Engine_.FindDataItem(name);
  if (!item) item = Engine_.DataItems().Insert(std::make_unique<TVariable>(name));
  if (auto* constant = dynamic_cast<TConstant*>(item)) return MakeConst(constant->Value, pos);
  if (!t.Accept(K::LeftBracket)) return std::make_unique<TVarExpr>(&Engine_, item, pos);
  auto element = std::make_unique<TArrayExpr>(&Engine_, item, pos);
  do {
    element->AddIndex(CompileExpression());
  } while (t.Accept(K::Comma));
  if (!t.Accept(K::RightBracket)) Stop("Closing bracket \"]\" expected");
  return element;
}

// funccall -> Name [MemberName] (":=" expression | args)
// Without a member the look-ahead for ":=" reaches one token past the one
// after the name; with a member it is the token after the member.
std::unique_ptr<TFuncExpr> TCompiler::CompileFuncCall() {
  TTokenizer& t = Tokens();
  auto call = MakeCall(t.Current()->Text, t.Current()->Pos);
  t.Skip();
  if (t.Peek(K::MemberName)) {
    call->AddArg(MakeConst(TValue(t.Current()->Text), t.Current()->Pos));
    t.Skip();
  }
  if (t.PeekNext(K::Assign)) {
    t.Accept(K::Assign);
    call->AddArg(CompileExpression());
  } else {
    CompileArgs(*call);
  }
  return call;
}

// member -> MemberName (member | ":=" expression | args [MemberName member])
// "A.B.C" calls C with the result of B on A; "A.B(1).C" goes on after the
// arguments through the empty member that a "." after ")" yields.
std::unique_ptr<TExpr> TCompiler::CompileMember(std::unique_ptr<TExpr> target) {
  TTokenizer& t = Tokens();
  if (!t.Peek(K::MemberName)) return target;
  TNestingGuard nesting(*this);
  auto call = MakeCall(t.Current()->Text, t.Current()->Pos);
  t.Skip();
  call->AddArg(std::move(target));
  if (t.PeekNext(K::MemberName)) return CompileMember(std::move(call));
  if (t.PeekNext(K::Assign)) {
    t.Accept(K::Assign);
    call->AddArg(CompileExpression());
    return call;
  }
  CompileArgs(*call);
  if (t.Accept(K::MemberName)) return CompileMember(std::move(call));
  return call;
}

// args -> ["(" [expression {"," expression}] ")"]
// A function may be called by its name alone. A missing ")" is an error
// after which compiling goes on.
void TCompiler::CompileArgs(TFuncExpr& call) {
  TTokenizer& t = Tokens();
  if (!t.Accept(K::LeftParen) || t.Accept(K::RightParen)) return;
  do {
    call.AddArg(CompileExpression());
  } while (t.Accept(K::Comma));
  if (!t.Accept(K::RightParen)) Error(LastPos(), "\")\" expected.");
}

}  // namespace tarvel
