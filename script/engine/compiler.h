// The script compiler. It makes no code: it reads tokens from the engine's
// current tokenizer and builds a tree of call nodes, in which every
// statement and every operator is a call of a named engine function
// ("BEGIN", "SET", "WHILE", "+", ...) and a piece of HTML text is a call of
// "SEND". The root is a call of "SCRIPT".
//
// Errors after which compiling can go on are added to the engine's message
// list (AddError); every other error is a stop message (AddStop), which
// raises EScriptError and so ends the compilation. Stop messages stand at
// the token the tokenizer examined last unless a routine says otherwise.
//
// Every routine that returns a node gives its ownership to the caller; the
// parent node a routine compiles "into" takes ownership of what is added.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "script/engine/expr.h"
#include "script/engine/token.h"

namespace tarvel {

class TWebScript;
class TTokenizer;

class TCompiler {
public:
  explicit TCompiler(TWebScript& engine) : Engine_(engine) {}

  // Reads one module (the main text or an include file) with a tokenizer
  // of its own, which is the engine's current tokenizer meanwhile, and
  // returns a "SCRIPT" node holding the module's statements.
  std::unique_ptr<TFuncExpr> CompileModule(std::string_view text, std::string_view moduleName);

  // --- Program and statements (compile_program.cpp, compile_statements.cpp)
  // sequence -> {statement (";" | HtmlText | Separator)}
  void CompileSequence(TFuncExpr& parent);
  // statement -> block | ";" | simple
  void CompileStatement(TFuncExpr& parent);

  // --- Expressions (compile_expressions.cpp, compile_calls.cpp) -------------
  // expression -> simple {("=" | "<>" | ">" | ">=" | "<" | "<=") simple}
  std::unique_ptr<TExpr> CompileExpression();
  // varref -> Name ["[" expression {"," expression} "]"]
  std::unique_ptr<TExpr> CompileVarRef();
  // funccall -> Name [MemberName] (":=" expression | args)
  std::unique_ptr<TFuncExpr> CompileFuncCall();
  // member -> MemberName (member | ":=" expression | args [MemberName member])
  // Returns target itself when no MemberName is current.
  std::unique_ptr<TExpr> CompileMember(std::unique_ptr<TExpr> target);
  // args -> ["(" [expression {"," expression}] ")"]
  void CompileArgs(TFuncExpr& call);

  // A call node of the named function at pos; a name that is no function
  // is the stop error "Function %s is not defined".
  std::unique_ptr<TFuncExpr> MakeCall(std::string_view name, const TSourcePos& pos);

private:
  // compile_program.cpp
  void CompileBlock(TFuncExpr& parent);
  void CompileSimpleStatement(TFuncExpr& parent);
  // Whether the statement just compiled is followed by a separating piece
  // of HTML text or switch; a Separator is consumed.
  bool SeparatorFollows();

  // compile_statements.cpp
  void CompileIf(TFuncExpr& parent);
  void CompileWhile(TFuncExpr& parent);
  void CompileRepeat(TFuncExpr& parent);
  void CompileFor(TFuncExpr& parent);
  void CompileLoopBody(TFuncExpr& loop);
  void CompileHtmlText(TFuncExpr& parent);
  void CompilePrint(TFuncExpr& parent);
  void CompileConst();
  void CompileAssignment(TFuncExpr& parent, std::unique_ptr<TExpr> target);
  void CompileNameStatement(TFuncExpr& parent);

  // compile_switches.cpp
  void CompileSwitch(TFuncExpr& parent);
  void CompileInclude(TFuncExpr& parent);
  void CompilePluginSwitch(bool load);
  // Notes an include file the compilation read, for the reuse of the tree.
  void NoteInclude(const std::string& file, std::string text);
  // The text of the current string constant, which is consumed.
  std::string SwitchArgument();
  // The closing "}" becomes a Separator, so that it ends the statement.
  void CloseSwitch();

  // compile_expressions.cpp
  std::unique_ptr<TExpr> CompileLevel(int level);
  std::unique_ptr<TExpr> CompileFactor();
  std::unique_ptr<TExpr> CompileUnary(std::string_view function);
  std::unique_ptr<TExpr> CompileNameFactor();
  std::unique_ptr<TExpr> CompileConstantToken();
  // A call whose arguments are all constants is evaluated now and replaced
  // by a constant holding its result.
  std::unique_ptr<TExpr> Fold(std::unique_ptr<TFuncExpr> call);

  // Token helpers.
  TTokenizer& Tokens();
  // The kind of the current token (loaded if needed, noted in LastPos);
  // None at the end of the text.
  TTokenKind CurrentKind();
  TSourcePos LastPos();
  [[noreturn]] void Stop(std::string text);
  void Error(const TSourcePos& pos, std::string text);
  std::unique_ptr<TConstExpr> MakeConst(TValue value, const TSourcePos& pos);

  friend class TNestingGuard;

  TWebScript& Engine_;
  int Nesting_ = 0;       // statements and factors being compiled, one inside the other
  int IncludeDepth_ = 0;  // include files being compiled, one inside the other
  // Call nodes made since the current statement began. It bounds the depth
  // of the statement's expressions: a long chain of operators on variables
  // nests one call inside the other and costs stack at run time.
  int CallsInStatement_ = 0;
};

// Counts one level of nesting for the lifetime of the guard. Deeply nested
// text would otherwise exhaust the stack of the compiler, of the run or of
// the tree's destruction.
class TNestingGuard {
public:
  explicit TNestingGuard(TCompiler& compiler);
  ~TNestingGuard() { --Compiler_.Nesting_; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;

private:
  TCompiler& Compiler_;
};

}  // namespace tarvel
