// Argument helpers shared by the class libraries' callbacks: the object of
// argument 0 as the class the entry was registered for, and plain values.
#pragma once

#include <cstdint>
#include <string>

#include "rtl/object_cast.h"
#include "script/engine/expr.h"
#include "script/engine/script_errors.h"
#include "script/engine/value_convert.h"
#include "script/libs/method_func.h"
#include "script/libs/object_bridge.h"

namespace tarvel {

// Argument i as an object of class T. The dispatch chose the entry by the
// object's class, so only an object of a class outside T's line (another
// class registered the name with this callback) gets the error.
template <class T>
T& ObjectArg(const TMethodFunc& f, const TArgList& args, int i = 0) {
  TObject* object = TObjectBridge::Instance().ObjectArgument(args.Items(i)->Eval());
  auto* typed = ObjectAs<T>(object);
  if (!typed) throw ERTE("No existe el método " + f.Name + " para la clase " + object->ClassName());
  return *typed;
}

inline int32_t IntegerArg(const TArgList& args, int i) { return ValueToInteger(args.Items(i)->Eval()); }
inline std::string TextArg(const TArgList& args, int i) { return ValueToText(args.Items(i)->Eval()); }
inline bool BooleanArg(const TArgList& args, int i) { return ValueToBoolean(args.Items(i)->Eval()); }

// The handle of object for the engine of f (0 for none).
inline TValue HandleOf(const TMethodFunc& f, TObject* object) {
  return TValue(TObjectBridge::Instance().HandOut(object, f.Engine));
}

// A read-only property reached with a value through a name that another
// class can write.
[[noreturn]] inline void ReadOnlyProperty(const TMethodFunc& f) {
  throw ERTE("La propiedad " + f.Name + " es de solo lectura");
}

}  // namespace tarvel
