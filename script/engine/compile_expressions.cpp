// Expressions: operators by precedence, factors, and the folding of
// operations on constants. Every operator becomes a call of the engine
// function of the same name; the compiler checks no types, the call does
// when it runs (or when it is folded).
#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "script/engine/compiler.h"
#include "script/engine/function.h"
#include "script/engine/tokenizer.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

using K = TTokenKind;

struct TOperator {
  TTokenKind Kind;
  std::string_view Function;
};

constexpr TOperator kComparisons[] = {{K::Equal, "="}, {K::NotEqual, "<>"}, {K::Greater, ">"},
                                      {K::GreaterEqual, ">="}, {K::Less, "<"}, {K::LessEqual, "<="}};
constexpr TOperator kAdditive[] = {{K::Plus, "+"}, {K::Minus, "-"}, {K::OR, "OR"}, {K::XOR, "XOR"}};
constexpr TOperator kMultiplicative[] = {
    {K::Times, "*"}, {K::Divide, "/"}, {K::DIV, "DIV"}, {K::MOD, "MOD"}, {K::AND, "AND"}};

// The binary levels from the loosest binding to the tightest; all are
// left-associative, and factors (with the unary operators) bind tighter
// still. So "NOT a = b" is "(NOT a) = b" and "a OR b AND c" is
// "a OR (b AND c)".
constexpr std::array<std::span<const TOperator>, 3> kLevels{kComparisons, kAdditive, kMultiplicative};

const TOperator* FindOperator(int level, TTokenKind kind) {
  for (const TOperator& op : kLevels[size_t(level)])
    if (op.Kind == kind) return &op;
  return nullptr;
}

// The type names stand for their type codes in expressions.
constexpr std::array<std::pair<TTokenKind, TTypeCode>, 4> kTypeNames{
    {{K::STRING, tcString}, {K::INTEGER, tcInteger}, {K::FLOAT, tcFloat}, {K::BOOLEAN, tcBoolean}}};

// Whether folding the call gives the same constant on every compilation:
// a pure function of operands that are not taken for object handles.
bool FoldsAlikeEveryTime(const TFuncExpr& call) {
  if (!call.Func || !call.Func->Pure) return false;
  for (int i = 0; i < call.ArgCount(); ++i) {
    const TValue& v = static_cast<const TConstExpr*>(call.Arg(i))->Value;
    if (call.Engine->Bridged() && v.Kind() == TValueKind::Integer && InHandleRange(v.AsInteger())) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<TExpr> TCompiler::CompileExpression() { return CompileLevel(0); }

// level -> operand {operator operand}; the operand is the next tighter
// level, or a factor below the tightest.
std::unique_ptr<TExpr> TCompiler::CompileLevel(int level) {
  auto operand = [&] { return level + 1 < int(kLevels.size()) ? CompileLevel(level + 1) : CompileFactor(); };
  std::unique_ptr<TExpr> left = operand();
  while (const TOperator* op = FindOperator(level, CurrentKind())) {
    const TSourcePos pos = LastPos();
    Tokens().Skip();
    std::unique_ptr<TExpr> right = operand();
    auto call = MakeCall(op->Function, pos);
    call->AddArg(std::move(left));
    call->AddArg(std::move(right));
    left = Fold(std::move(call));
  }
  return left;
}

// factor -> "+" factor | "-" factor | "NOT" factor | "(" expression ")"
//         | name | "TRUE" | "FALSE" | type name | constant
std::unique_ptr<TExpr> TCompiler::CompileFactor() {
  TNestingGuard nesting(*this);
  TTokenizer& t = Tokens();
  if (t.Accept(K::Plus)) return CompileFactor();
  if (t.Accept(K::Minus)) return CompileUnary("~");
  if (t.Accept(K::NOT)) return CompileUnary("NOT");
  if (t.Accept(K::LeftParen)) {
    std::unique_ptr<TExpr> inner = CompileExpression();
    if (!t.Accept(K::RightParen)) Stop("\")\" expected.");
    return inner;
  }
  if (t.Peek(K::Name)) return CompileNameFactor();
  if (t.Accept(K::TRUE)) return MakeConst(TValue(true), LastPos());
  if (t.Accept(K::FALSE)) return MakeConst(TValue(false), LastPos());
  for (auto [kind, code] : kTypeNames)
    if (t.Accept(kind)) return MakeConst(TValue(code), LastPos());
  if (std::unique_ptr<TExpr> constant = CompileConstantToken()) return constant;
  Stop("Expression expected.");
}

// The unary node stands at the token examined last while its operand was
// read, the token after the operand.
std::unique_ptr<TExpr> TCompiler::CompileUnary(std::string_view function) {
  std::unique_ptr<TExpr> operand = CompileFactor();
  auto call = MakeCall(function, LastPos());
  call->AddArg(std::move(operand));
  return Fold(std::move(call));
}

// A name is a data item unless a "(" after it makes it a call of a
// function of that name; a name that is no function is a variable either
// way, declared by this first use.
std::unique_ptr<TExpr> TCompiler::CompileNameFactor() {
  TTokenizer& t = Tokens();
  const std::string name = t.Current()->Text;
  const bool item = Engine_.FindDataItem(name) && !t.PeekNext(K::LeftParen);
  if (!item && Engine_.FindFunction(name)) return CompileFuncCall();
  std::unique_ptr<TExpr> ref = CompileVarRef();
  if (t.Peek(K::MemberName)) return CompileMember(std::move(ref));
  if (t.Peek(K::LeftParen)) Stop("Function " + name + " not found");
  return ref;
}

// A string, integer or float constant token, which is consumed; null if
// the current token is none of them.
std::unique_ptr<TExpr> TCompiler::CompileConstantToken() {
  const K kind = CurrentKind();
  if (kind != K::StringConst && kind != K::IntegerConst && kind != K::FloatConst) return nullptr;
  const TToken& token = *Tokens().Current();
  TValue value = kind == K::StringConst    ? TValue(token.Text)
                 : kind == K::IntegerConst ? TValue(token.IntegerValue)
                                           : TValue(token.FloatValue);
  auto constant = MakeConst(std::move(value), token.Pos);
  Tokens().Skip();
  return constant;
}

// The call runs now, with everything a run does: a failure records its
// run-time message at the operator and ends the compilation.
std::unique_ptr<TExpr> TCompiler::Fold(std::unique_ptr<TFuncExpr> call) {
  for (int i = 0; i < call->ArgCount(); ++i)
    if (call->Arg(i)->Kind() != TExprKind::Const) return call;
  if (!FoldsAlikeEveryTime(*call)) Engine_.CompileTrace().OneOff();
  TValue value = call->Eval();
  --CallsInStatement_;  // the call is gone; a constant adds no depth
  return MakeConst(std::move(value), call->Pos);
}

}  // namespace tarvel
