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
TARVEL_BUILTIN(TGreaterFunc)
TARVEL_BUILTIN(TLessFunc)
TARVEL_BUILTIN(TEqualFunc)
TARVEL_BUILTIN(TUnEqualFunc)
TARVEL_BUILTIN(TGreaterEqualFunc)
TARVEL_BUILTIN(TLessEqualFunc)
// Arithmetic and logic.
TARVEL_BUILTIN(TNotFunc)
TARVEL_BUILTIN(TAndFunc)
TARVEL_BUILTIN(TOrFunc)
TARVEL_BUILTIN(TXorFunc)
TARVEL_BUILTIN(TNegFunc)
TARVEL_BUILTIN(TAddFunc)
TARVEL_BUILTIN(TSubFunc)
TARVEL_BUILTIN(TMulFunc)
TARVEL_BUILTIN(TDivideFunc)
TARVEL_BUILTIN(TDivFunc)
TARVEL_BUILTIN(TModFunc)
TARVEL_BUILTIN(TIncFunc)
TARVEL_BUILTIN(TDecFunc)
TARVEL_BUILTIN(TLengthFunc)
TARVEL_BUILTIN(TCopyrightFunc)

#undef TARVEL_BUILTIN

// Shared argument readers: an argument handed over evaluated, converted to
// the kind the function needs (a call's declared result type only says
// which kinds its value may have). Conversion failures raise ERTE.
inline int32_t IntegerArg(const TArgList& args, int i) {
  const TValue& v = args.Value(i);
  return v.Kind() == TValueKind::Integer ? v.AsInteger() : ValueToInteger(v);
}
inline bool BooleanArg(const TArgList& args, int i) {
  const TValue& v = args.Value(i);
  return v.Kind() == TValueKind::Boolean ? v.AsBoolean() : ValueToBoolean(v);
}
inline std::string TextArg(const TArgList& args, int i) { return ValueToText(args.Value(i)); }

}  // namespace tarvel
