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

// IntegerArg, BooleanArg and TextArg come with the built-ins.
inline double FloatArg(const TArgList& args, int i) {
  const TValue& v = args.Value(i);
  return v.Kind() == TValueKind::Float ? v.AsFloat() : ValueToFloat(v);
}

}  // namespace tarvel
