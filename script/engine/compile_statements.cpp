// Statements: each becomes a call of the engine function that carries it
// out ("IF", "WHILE", "REPEAT", "FOR", "SET", "SEND"), with its parts as
// arguments; a constant declaration makes no node at all.
#include <utility>

#include "script/engine/compiler.h"
#include "script/engine/data_item.h"
#include "script/engine/tokenizer.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {
using K = TTokenKind;
}  // namespace

// if -> "IF" expression "THEN" statement ["ELSE" statement]
// A piece of HTML text or a switch may stand before "ELSE".
void TCompiler::CompileIf(TFuncExpr& parent) {
  auto node = MakeCall("IF", LastPos());
  node->AddArg(CompileExpression());
  if (!Tokens().Accept(K::THEN)) Stop("THEN expected.");
  CompileStatement(*node);
  if (Tokens().PeekNext(K::ELSE)) Tokens().Accept(K::Separator);
  if (Tokens().Accept(K::ELSE)) CompileStatement(*node);
  parent.AddArg(std::move(node));
}

// while -> "WHILE" expression "DO" statement
void TCompiler::CompileWhile(TFuncExpr& parent) {
  auto node = MakeCall("WHILE", LastPos());
  node->AddArg(CompileExpression());
  CompileLoopBody(*node);
  parent.AddArg(std::move(node));
}

// "DO" statement. A name where "DO" belongs is taken for a misspelt "DO":
// an error, but compiling goes on with the body.
void TCompiler::CompileLoopBody(TFuncExpr& loop) {
  if (!Tokens().Accept(K::DO)) {
    if (!Tokens().Peek(K::Name)) Stop("DO expected.");
    Tokens().Skip();
    Error(LastPos(), "DO expected.");
  }
  CompileStatement(loop);
}

// repeat -> "REPEAT" {statement ";"} [statement] "UNTIL" expression
// The condition goes first among the node's arguments.
void TCompiler::CompileRepeat(TFuncExpr& parent) {
  auto node = MakeCall("REPEAT", LastPos());
  while (!Tokens().Accept(K::UNTIL)) {
    CompileStatement(*node);
    if (!Tokens().Accept(K::Semicolon) && !Tokens().Peek(K::UNTIL)) Stop("\";\" expected.");
  }
  node->InsertArg(0, CompileExpression());
  parent.AddArg(std::move(node));
}

// for -> "FOR" varref ":=" expression ("TO" | "DOWNTO") expression "DO" statement
// The node is FOR(counter, start, end, step, body) with the step 1 or -1.
void TCompiler::CompileFor(TFuncExpr& parent) {
  auto node = MakeCall("FOR", LastPos());
  node->AddArg(CompileVarRef());
  if (!Tokens().Accept(K::Assign)) Stop("\":=\" expected.");
  node->AddArg(CompileExpression());
  int32_t step = 1;
  if (!Tokens().Accept(K::TO)) {
    if (!Tokens().Accept(K::DOWNTO)) Stop("TO expected.");
    step = -1;
  }
  node->AddArg(CompileExpression());
  node->AddArg(MakeConst(TValue(step), Tokens().StartPos()));
  CompileLoopBody(*node);
  parent.AddArg(std::move(node));
}

// A piece of HTML text is sent as it stands. The token stays, relabelled,
// so that it also separates this statement from the next.
void TCompiler::CompileHtmlText(TFuncExpr& parent) {
  TToken& token = *Tokens().Current();
  auto send = MakeCall("SEND", token.Pos);
  send->AddArg(MakeConst(TValue(token.Text), token.Pos));
  token.Kind = K::Separator;
  parent.AddArg(std::move(send));
}

// print -> PrintStart expression
void TCompiler::CompilePrint(TFuncExpr& parent) {
  auto send = MakeCall("SEND", LastPos());
  send->AddArg(CompileExpression());
  parent.AddArg(std::move(send));
}

// const -> "CONST" Name "=" expression
// The expression is evaluated now, so later uses of the name read a fixed
// value. Without a name after "CONST" nothing is declared.
void TCompiler::CompileConst() {
  if (!Tokens().Peek(K::Name)) return;
  std::string name = Tokens().Current()->Text;
  Tokens().Skip();
  if (!Tokens().Accept(K::Equal)) Stop("\"=\" expected.");
  if (!Tokens().HasToken()) Stop("Name expected");
  // Anything but a constant (folded or written) is evaluated here and may
  // give another value next time.
  std::unique_ptr<TExpr> expression = CompileExpression();
  if (expression->Kind() != TExprKind::Const) Engine_.CompileTrace().OneOff();
  TValue value = expression->Eval();
  Engine_.DataItems().Insert(std::make_unique<TConstant>(name, std::move(value)));
}

// assignment -> varref ":=" expression, with the target already compiled
void TCompiler::CompileAssignment(TFuncExpr& parent, std::unique_ptr<TExpr> target) {
  if (!Tokens().Accept(K::Assign)) Stop("\":=\" expected.");
  auto set = MakeCall("SET", LastPos());
  set->AddArg(std::move(target));
  set->AddArg(CompileExpression());
  parent.AddArg(std::move(set));
}

// call | member | assignment to an array element. A name that is neither
// a function nor followed by anything that makes a statement of it is an
// error after which compiling goes on.
void TCompiler::CompileNameStatement(TFuncExpr& parent) {
  TTokenizer& t = Tokens();
  if (t.Peek(K::Name) && Engine_.FindFunction(t.Current()->Text)) return parent.AddArg(CompileFuncCall());
  const TSourcePos start = t.Current()->Pos;
  const std::string name = t.Current()->Text;
  std::unique_ptr<TExpr> target = CompileVarRef();
  if (t.Peek(K::MemberName)) return parent.AddArg(CompileMember(std::move(target)));
  if (t.Peek(K::Assign)) return CompileAssignment(parent, std::move(target));
  if (!t.Peek(K::LeftParen)) return Error(start, "Invalid Instruction.");
  Error(start, "Function " + name + " not found");
  while (t.HasToken()) {  // on with what follows the arguments
    const bool closing = t.Current()->Kind == K::RightParen;
    t.Skip();
    if (closing) break;
  }
}

}  // namespace tarvel
