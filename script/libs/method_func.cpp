/*
 * Hands script calls of functions named like host methods to the bridge, which dispatches them on
 * their first argument. When that argument is no usable object or class, the bridge may come back
 * through EvalStoodIn: the base version throws, the wrapper calls the plain function it replaced.
 */
#include "script/libs/method_func.h"

#include "script/engine/script_errors.h"
#include "script/engine/web_script.h"
#include "script/libs/object_bridge.h"

namespace tarvel {

void TMethodFunc::Eval(int pattern, const TArgList& args, TValue& result) {
  TObjectBridge::Instance().Dispatch(*this, pattern, args, result);
}

void TMethodFunc::EvalStoodIn(int, const TArgList&, TValue&) {
  throw ERTE("La variable no hace referencia a un objeto");
}

TWrapperFunctionFunc::TWrapperFunctionFunc(std::unique_ptr<TFunction> wrapped, TWebScript* script)
    : TMethodFunc(wrapped->Name, wrapped->ResultType), Wrapped_(std::move(wrapped)), Script_(script) {
  Lib = Wrapped_->Lib;
}

TWrapperFunctionFunc::~TWrapperFunctionFunc() {
  // Wrapped_ is null once ReleaseWrapped has given the function away, and then there is nothing to
  // put back.
  if (!Wrapped_ || !Script_ || Script_->TearingDown()) return;
  // The table is letting go of this wrapper (the bridge's functions are
  // being removed); the plain function takes its place again.
  if (Script_->FindFunction(Name) == this) Script_->RemoveFunction(this);
  Script_->AddFunction(std::move(Wrapped_));
}

void TWrapperFunctionFunc::EvalStoodIn(int, const TArgList& args, TValue& result) {
  if (!Wrapped_) throw ERTE("La variable no hace referencia a un objeto");
  Script_->CallFunction(*Wrapped_, args, result);
}

std::unique_ptr<TFunction> TWrapperFunctionFunc::ReleaseWrapped(const TFunction* wrapped) {
  if (wrapped != Wrapped_.get()) return nullptr;
  return std::move(Wrapped_);
}

}  // namespace tarvel
