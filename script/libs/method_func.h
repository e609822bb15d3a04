// The engine functions that the object bridge publishes: one per method
// name, dispatching on the first argument; and the wrapper that stands in
// for a plain function sharing a method's name.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "script/engine/function.h"
#include "script/libs/object_bridge.h"

namespace tarvel {

class TWebScript;

class TMethodFunc : public TFunction {
public:
  using TFunction::TFunction;
  // Dispatches on argument 0 (the object or the class).
  void Eval(int pattern, const TArgList& args, TValue& result) override;
  // Evaluates the plain function this one stands in for; there is none here.
  virtual void EvalStoodIn(int pattern, const TArgList& args, TValue& result);
  // Host methods, properties and constructors; their events run in
  // engines of their own.
  bool HostCallable() const override { return true; }

  // The bridge's memory of this function's last dispatches, one per class
  // (a field's AsString meets a few field classes). Only the engine's own
  // thread touches it, as it does the engine.
  std::array<TDispatchMemo, 4> Memos;
  uint8_t NextMemo = 0;
};

class TWrapperFunctionFunc : public TMethodFunc {
public:
  TWrapperFunctionFunc(std::unique_ptr<TFunction> wrapped, TWebScript* script);
  // Puts the plain function back in the engine unless the engine itself is
  // going.
  ~TWrapperFunctionFunc() override;

  // The engine's ordinary call of the plain function: its own patterns,
  // evaluation and result check.
  void EvalStoodIn(int pattern, const TArgList& args, TValue& result) override;
  // The plain function behind it may be anything.
  bool HostCallable() const override { return false; }
  std::unique_ptr<TFunction> ReleaseWrapped(const TFunction* wrapped) override;

  TFunction* Wrapped() const { return Wrapped_.get(); }

private:
  std::unique_ptr<TFunction> Wrapped_;
  TWebScript* Script_;  // not owned: the engine whose table holds this wrapper
};

}  // namespace tarvel
