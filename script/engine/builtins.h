// The engine's built-in functions: the statements, operators, output
// functions, plugin functions and control-flow escapes of the language.
// Each is a TFunction that overrides only Eval; RegisterBuiltins adds them
// all, one line each, with their patterns.
#pragma once

#include <string>

#include "script/engine/function.h"
#include "script/engine/value_convert.h"

namespace tarvel {

class TWebScript;

// Adds every built-in function to a new engine's table.
void RegisterBuiltins(TWebScript& engine);

#define TARVEL_BUILTIN(Class)                                              \
  class Class : public TFunction {                                         \
  public:                                                                  \
    using TFunction::TFunction;                                            \
    void Eval(int pattern, const TArgList& args, TValue& result) override; \
  };

// A built-in that works on argument values alone (function.h).
#define TARVEL_VALUE_BUILTIN(Class)                   \
  class Class : public TValueFunction {               \
  public:                                             \
    using TValueFunction::TValueFunction;             \
    TValueOp ValueOp(int pattern) const override;     \
  };

// Blocks, assignment and arrays.
TARVEL_BUILTIN(TBeginFunc)
TARVEL_BUILTIN(TSetFunc)
TARVEL_BUILTIN(TSetArrayFunc)
TARVEL_BUILTIN(TTypeFunc)
// Output.
TARVEL_BUILTIN(TAddOutputFunc)
TARVEL_BUILTIN(TGetActiveOutputFunc)
TARVEL_BUILTIN(TSetActiveOutputFunc)
TARVEL_BUILTIN(TGetOutputCountFunc)
TARVEL_BUILTIN(TGetOutputFunc)
TARVEL_BUILTIN(TSetOutputFunc)
TARVEL_BUILTIN(TSendFunc)
TARVEL_BUILTIN(TSendLnFunc)
TARVEL_BUILTIN(TSendToFunc)
TARVEL_BUILTIN(TSendLnToFunc)
TARVEL_BUILTIN(TSendFileFunc)
// Plugins.
TARVEL_BUILTIN(TLoadPluginFunc)
TARVEL_BUILTIN(TUnloadPluginFunc)
TARVEL_BUILTIN(TGetPluginInfoFunc)
TARVEL_BUILTIN(TGetLoadedPluginFunc)
// Control flow.
TARVEL_BUILTIN(TExitFunc)
TARVEL_BUILTIN(TBreakFunc)
TARVEL_BUILTIN(TContinueFunc)
TARVEL_BUILTIN(TForwardFunc)
TARVEL_BUILTIN(TIfFunc)
TARVEL_BUILTIN(TWhileFunc)
TARVEL_BUILTIN(TRepeatFunc)
TARVEL_BUILTIN(TForFunc)
// Comparisons.
TARVEL_VALUE_BUILTIN(TGreaterFunc)
TARVEL_VALUE_BUILTIN(TLessFunc)
TARVEL_VALUE_BUILTIN(TEqualFunc)
TARVEL_VALUE_BUILTIN(TUnEqualFunc)
TARVEL_VALUE_BUILTIN(TGreaterEqualFunc)
TARVEL_VALUE_BUILTIN(TLessEqualFunc)
// Arithmetic and logic.
TARVEL_VALUE_BUILTIN(TNotFunc)
TARVEL_VALUE_BUILTIN(TAndFunc)
TARVEL_VALUE_BUILTIN(TOrFunc)
TARVEL_VALUE_BUILTIN(TXorFunc)
TARVEL_VALUE_BUILTIN(TNegFunc)
TARVEL_VALUE_BUILTIN(TAddFunc)
TARVEL_VALUE_BUILTIN(TSubFunc)
TARVEL_VALUE_BUILTIN(TMulFunc)
TARVEL_VALUE_BUILTIN(TDivideFunc)
TARVEL_VALUE_BUILTIN(TDivFunc)
TARVEL_VALUE_BUILTIN(TModFunc)
TARVEL_BUILTIN(TIncFunc)
TARVEL_BUILTIN(TDecFunc)
TARVEL_BUILTIN(TLengthFunc)
TARVEL_BUILTIN(TCopyrightFunc)

#undef TARVEL_BUILTIN
#undef TARVEL_VALUE_BUILTIN

// What IF does once its condition (argument 0) has been evaluated: the
// branches are the other arguments, as IF's pattern hands them over.
void RunIf(int pattern, const TValue& condition, const TArgList& args);

// Shared argument readers: an argument handed over evaluated, converted to
// the kind the function needs (a call's declared result type only says
// which kinds its value may have). Conversion failures raise ERTE.
inline int32_t IntegerOf(const TValue& v) {
  return v.Kind() == TValueKind::Integer ? v.AsInteger() : ValueToInteger(v);
}
inline bool BooleanOf(const TValue& v) {
  return v.Kind() == TValueKind::Boolean ? v.AsBoolean() : ValueToBoolean(v);
}
inline int32_t IntegerArg(const TArgList& args, int i) { return IntegerOf(args.Value(i)); }
inline bool BooleanArg(const TArgList& args, int i) { return BooleanOf(args.Value(i)); }
inline std::string TextArg(const TArgList& args, int i) { return ValueToText(args.Value(i)); }

}  // namespace tarvel
