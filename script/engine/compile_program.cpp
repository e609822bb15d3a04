// The compiler's entry point, statement sequences, blocks and the choice
// of statement.
#include <utility>

#include "script/engine/compile_program.h"
#include "script/engine/compiler.h"
#include "script/engine/plugins.h"
#include "script/engine/tokenizer.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

using K = TTokenKind;

// Statements and factors nested deeper than this are refused: each level
// costs stack while compiling, running and freeing the tree.
constexpr int kMaxNesting = 400;
// The most call nodes one statement's expressions may make (see
// CallsInStatement_).
constexpr int kMaxCallsPerStatement = 1000;

// Makes a tokenizer the engine's current one and gives the place back to
// the previous tokenizer (the including module's) when the module is done,
// however it ends.
class TTokenizerScope {
public:
  TTokenizerScope(TWebScript& engine, TTokenizer& tokens)
      : Engine_(engine), Previous_(engine.CurrentTokenizer) {
    engine.CurrentTokenizer = &tokens;
  }
  ~TTokenizerScope() { Engine_.CurrentTokenizer = Previous_; }
  TTokenizerScope(const TTokenizerScope&) = delete;
  TTokenizerScope& operator=(const TTokenizerScope&) = delete;

private:
  TWebScript& Engine_;
  TTokenizer* Previous_;
};

}  // namespace

std::unique_ptr<TFuncExpr> CompileProgram(TWebScript& engine) {
  return TCompiler(engine).CompileModule(engine.Text(), engine.ModuleName());
}

TNestingGuard::TNestingGuard(TCompiler& compiler) : Compiler_(compiler) {
  if (++compiler.Nesting_ > kMaxNesting) {
    --compiler.Nesting_;
    compiler.Stop("Statements or expressions nested too deeply (more than " + std::to_string(kMaxNesting) +
                  " levels)");
  }
}

std::unique_ptr<TFuncExpr> TCompiler::CompileModule(std::string_view text, std::string_view moduleName) {
  TTokenizer tokens(text, moduleName, Engine_.Msgs(), Engine_.Mode());
  TTokenizerScope scope(Engine_, tokens);
  auto root = MakeCall("SCRIPT", tokens.StartPos());
  CompileSequence(*root);
  return root;
}

// sequence -> {statement (";" | HtmlText | Separator)}, the last separator
// optional. A piece of HTML text is a statement of its own and separates
// the statements around it.
void TCompiler::CompileSequence(TFuncExpr& parent) {
  while (Tokens().HasToken()) {
    CompileStatement(parent);
    if (SeparatorFollows() || Tokens().Accept(K::Semicolon)) continue;
    if (Tokens().HasToken()) Stop("\";\" expected.");
  }
}

bool TCompiler::SeparatorFollows() { return Tokens().Peek(K::HtmlText) || Tokens().Accept(K::Separator); }

// statement -> "BEGIN" block | ";" (the empty statement) | simple
void TCompiler::CompileStatement(TFuncExpr& parent) {
  TNestingGuard nesting(*this);
  CallsInStatement_ = 0;
  if (Tokens().Accept(K::BEGIN)) {
    CompileBlock(parent);
  } else if (Tokens().Peek(K::Semicolon)) {
    parent.AddArg(MakeCall("SCRIPT", LastPos()));  // the ";" stays for the sequence
  } else if (Tokens().HasToken()) {
    CompileSimpleStatement(parent);
  }
}

// block -> {statement [";"]} "END", after "BEGIN"
void TCompiler::CompileBlock(TFuncExpr& parent) {
  auto block = MakeCall("BEGIN", LastPos());
  while (!Tokens().Accept(K::END)) {
    CompileStatement(*block);
    if (SeparatorFollows() || Tokens().Accept(K::Semicolon)) continue;
    if (!Tokens().Peek(K::END)) Stop("\";\" expected.");
  }
  parent.AddArg(std::move(block));
}

// simple -> switch | if | while | repeat | for | HtmlText | print | const
//         | assignment | call | member
void TCompiler::CompileSimpleStatement(TFuncExpr& parent) {
  TTokenizer& t = Tokens();
  if (t.Accept(K::SwitchStart)) return CompileSwitch(parent);
  if (t.Accept(K::IF)) return CompileIf(parent);
  if (t.Accept(K::WHILE)) return CompileWhile(parent);
  if (t.Accept(K::REPEAT)) return CompileRepeat(parent);
  if (t.Accept(K::FOR)) return CompileFor(parent);
  if (t.Peek(K::HtmlText)) return CompileHtmlText(parent);
  if (t.Accept(K::PrintStart)) return CompilePrint(parent);
  if (t.Accept(K::CONST)) return CompileConst();
  if (t.PeekNext(K::Assign)) return CompileAssignment(parent, CompileVarRef());
  CompileNameStatement(parent);
}

// --- Token helpers ------------------------------------------------------------

TTokenizer& TCompiler::Tokens() { return *Engine_.CurrentTokenizer; }

TTokenKind TCompiler::CurrentKind() {
  TTokenizer& t = Tokens();
  t.Peek(K::None);  // loads the token and notes its position; no token has kind None
  return t.Current() ? t.Current()->Kind : K::None;
}

TSourcePos TCompiler::LastPos() { return Tokens().LastPos(); }

void TCompiler::Stop(std::string text) { Engine_.Msgs().AddStop(LastPos(), std::move(text)); }

void TCompiler::Error(const TSourcePos& pos, std::string text) { Engine_.Msgs().AddError(pos, std::move(text)); }

std::unique_ptr<TFuncExpr> TCompiler::MakeCall(std::string_view name, const TSourcePos& pos) {
  if (++CallsInStatement_ > kMaxCallsPerStatement)
    Engine_.Msgs().AddStop(pos, "Statement too complex (more than " + std::to_string(kMaxCallsPerStatement) +
                                    " operations)");
  auto call = std::make_unique<TFuncExpr>(&Engine_, name, pos);
  if (!call->Func) Engine_.Msgs().AddStop(pos, "Function " + call->Name + " is not defined");
  NotePluginCall(Engine_, call->Func);
  return call;
}

std::unique_ptr<TConstExpr> TCompiler::MakeConst(TValue value, const TSourcePos& pos) {
  return std::make_unique<TConstExpr>(&Engine_, std::move(value), pos);
}

}  // namespace tarvel
