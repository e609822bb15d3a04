// Script functions and the engine's table of them.
//
// Everything a script does happens in a function: statements, operators,
// output, library and host functions alike. A function has an upper-case
// name, one or more parameter patterns and a result type; the engine picks
// the first pattern the argument types fit and hands the arguments over as
// the pattern says (evaluated, or unevaluated for VAR and FUNC parameters).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/engine/expr.h"
#include "script/engine/type_codes.h"
#include "script/engine/type_of.h"
#include "script/engine/types.h"
#include "script/engine/value.h"

namespace tarvel {

class TWebScript;
class TwsLib;
class TComponent;

// The code module that registered a function: the engine's own library
// (null) or a plugin library's handle.
using TModuleHandle = void*;

// The argument values of a call, in order, wherever they live.
struct TValueArgs {
  static constexpr int kMax = 4;
  const TValue& operator[](int i) const { return *Items[i]; }
  const TValue* Items[kMax];
};

// A function of argument values alone; result is empty on entry.
using TValueOp = void (*)(const TValueArgs& args, TValue& result);

class TFunction {
public:
  TFunction(std::string_view name, TTypeCode resultType);
  TFunction(std::string_view name, TTypeCode resultType, std::initializer_list<TTypeCode> firstPattern);
  virtual ~TFunction();
  TFunction(const TFunction&) = delete;
  TFunction& operator=(const TFunction&) = delete;

  // pattern is the 0-based place of the matched pattern; args are the
  // argument nodes as the pattern hands them over (not owned); result is
  // empty on entry and may stay empty whatever the declared result type.
  virtual void Eval(int pattern, const TArgList& args, TValue& result) = 0;
  // For a pattern whose arguments all arrive evaluated, a function of their
  // values that does exactly what Eval does; a call whose arguments are
  // simple enough uses it and spares building the argument list. Null (the
  // default): calls always go through Eval.
  virtual TValueOp ValueOp(int pattern) const { return nullptr; }
  // Whether the function is host code that the fast form may call from
  // inside a segment (fast_code.h): it takes its arguments evaluated and,
  // as a rule, leaves the calling script's variables and code alone
  // (scripts it runs run in engines of their own).
  virtual bool HostCallable() const { return false; }

  // Raises ERTE "Function %s returns type %s instead of %s" unless the
  // result is empty or shares a base type with ResultType. bridged: as
  // TWebScript::Bridged().
  void CheckResult(const TValue& result, bool bridged) const {
    if (result.IsEmpty()) return;
    if (!result.IsArray() && !(bridged && result.Kind() == TValueKind::Integer && InHandleRange(result.AsInteger())) &&
        (TypeCodeOfKind(result.Kind()) & ResultType) != 0)
      return;
    CheckResultType(result, bridged);
  }

  // A function that stands in for another one (the object bridge wraps a
  // plain function that shares a method's name) gives it back when its
  // owner takes it out of the engine; the stand-in stays without it.
  virtual std::unique_ptr<TFunction> ReleaseWrapped(const TFunction* wrapped) { return nullptr; }

  // Appends a pattern unless one with the same text is already there.
  void AddPattern(std::initializer_list<TTypeCode> codes);
  void AddPattern(const TTypes& pattern);
  void AddPatternAlways(const TTypes& pattern);
  int PatternCount() const { return static_cast<int>(Patterns.size()); }
  const TTypes& PatternAt(int index) const { return Patterns.at(static_cast<size_t>(index)); }

  std::vector<TTypes> Patterns;
  std::string Name;               // upper case
  TTypeCode ResultType;
  TModuleHandle ModuleHandle = nullptr;
  TwsLib* Lib = nullptr;          // not owned: the library that added it, if any
  TWebScript* Engine = nullptr;   // not owned: the engine whose table holds it
  // The result depends on the argument values alone and a call changes
  // nothing else, so folding it while compiling gives the same tree every
  // time (compiled_programs.h).
  bool Pure = false;

private:
  void CheckResultType(const TValue& result, bool bridged) const;
};

// A function that works on argument values alone, with at most
// TValueArgs::kMax arguments in every pattern: it gives a ValueOp for each
// pattern, and Eval runs that op.
class TValueFunction : public TFunction {
public:
  using TFunction::TFunction;
  void Eval(int pattern, const TArgList& args, TValue& result) final;
  TValueOp ValueOp(int pattern) const override = 0;
};

// A function's patterns written in place: {{4, 4}, {12}}.
using TPatternList = std::initializer_list<std::initializer_list<TTypeCode>>;

// A new function of class F with its patterns, for registration tables
// that add one function per line.
template <class F>
std::unique_ptr<F> MakeFunction(std::string_view name, TTypeCode resultType, TPatternList patterns) {
  auto f = std::make_unique<F>(name, resultType);
  for (auto p : patterns) f->AddPattern(p);
  return f;
}

// The body of a function given by a component's event.
using TFuncEvalEvent =
    std::function<void(TComponent* Sender, TWebScript* Script, int pat, const TArgList& args, TValue& Result)>;

class TCompFunction : public TFunction {
public:
  using TFunction::TFunction;
  // Raises ERTE "Can't evaluate function %s. Event OnEval/OnExEval not
  // defined!" without an event.
  void Eval(int pattern, const TArgList& args, TValue& result) override;

  TComponent* Component = nullptr;  // not owned: the TwsFunc it was made for
  TFuncEvalEvent OnEval;
};

// The functions of one engine, ordered by name without regard to letter
// case and searched by bisection. The table owns its functions.
class TFunctionTable {
public:
  TFunctionTable() = default;
  ~TFunctionTable();
  TFunctionTable(const TFunctionTable&) = delete;
  TFunctionTable& operator=(const TFunctionTable&) = delete;

  int Count() const { return static_cast<int>(Items_.size()); }
  TFunction* At(int index) const { return Items_.at(static_cast<size_t>(index)); }
  TFunction* Find(std::string_view name) const;
  // Takes ownership. The caller has made sure the name is new.
  void Insert(std::unique_ptr<TFunction> f);
  // Gives up ownership of f; false if it is not in the table.
  bool Remove(const TFunction* f);
  // Frees every function still in the table.
  void Clear();

private:
  size_t LowerBound(std::string_view name) const;

  std::vector<TFunction*> Items_;  // owned
};

}  // namespace tarvel
