// What every library function shares: the class shape (a TFunction that
// overrides only Eval) and the readers of evaluated arguments.
#pragma once

#include <cstdint>
#include <string>

#include "script/engine/builtins.h"
#include "script/engine/function.h"
#include "script/engine/value_convert.h"

namespace tarvel {

#define TARVEL_LIB_FUNCTION(Class)                                         \
  class Class : public TFunction {                                         \
  public:                                                                  \
    using TFunction::TFunction;                                            \
    void Eval(int pattern, const TArgList& args, TValue& result) override; \
  };

// A function of argument values alone (function.h).
#define TARVEL_LIB_VALUE_FUNCTION(Class)          \
  class Class : public TValueFunction {           \
  public:                                         \
    using TValueFunction::TValueFunction;         \
    TValueOp ValueOp(int pattern) const override; \
  };

// IntegerArg, BooleanArg and TextArg come with the built-ins.
inline double FloatOf(const TValue& v) { return v.Kind() == TValueKind::Float ? v.AsFloat() : ValueToFloat(v); }
inline double FloatArg(const TArgList& args, int i) { return FloatOf(args.Value(i)); }

}  // namespace tarvel
