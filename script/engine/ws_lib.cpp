/*
 * Ties script functions to the lifetime of the component that supplies them. For both components
 * SetScript is the single path for attaching and detaching: it first takes the old functions out
 * of the old engine, then registers with the new one and adds functions there. Destruction takes
 * the same path with a null engine. The engine owns the functions while they are in its table, and
 * the components keep plain pointers to find them again.
 */
#include "script/engine/ws_lib.h"

#include "rtl/exception.h"

namespace tarvel {

// Left out by the object bridge, like the engine.
const TClassRef& TwsLib::ClassType() {
  static const TClassRef ref = TClassDecl<TwsLib>("TwsLib", &TComponent::ClassType());
  return ref;
}

const TClassRef& TwsFunc::ClassType() {
  static const TClassRef ref = TClassDecl<TwsFunc>("TwsFunc", &TComponent::ClassType());
  return ref;
}

TwsLib::TwsLib(TComponent* AOwner) : TComponent(AOwner) {}

TwsLib::~TwsLib() { SetScript(nullptr); }

// Detaches while overrides of RemoveFunctions in derived classes still take effect; in the
// destructor the call would reach only the version here. The destructor's own SetScript then finds
// Script_ null and does nothing.
void TwsLib::BeforeDestruction() {
  SetScript(nullptr);
  TComponent::BeforeDestruction();
}

void TwsLib::SetScript(TWebScript* engine) {
  if (Script_) {
    RemoveFunctions();
    Script_->DetachClient(this);
  }
  Script_ = engine;
  if (!Script_) return;
  Script_->AttachClient(this);
  AddFunctions();
}

TFunction* TwsLib::AddFunction(std::unique_ptr<TFunction> f) {
  f->Lib = this;
  // Recorded only after the engine has accepted it, so a raise here leaves no stale pointer in
  // Functions_.
  TFunction* added = Script_->AddFunction(std::move(f));
  Functions_.push_back(added);
  return added;
}

void TwsLib::RemoveFunctions() {
  for (TFunction* f : Functions_)
    if (Script_ && Script_->RemoveFunction(f)) delete f;
  Functions_.clear();
}

TwsFunc::TwsFunc(TComponent* AOwner) : TComponent(AOwner) {}

TwsFunc::~TwsFunc() { SetScript(nullptr); }

void TwsFunc::BeforeDestruction() {
  SetScript(nullptr);
  TComponent::BeforeDestruction();
}

void TwsFunc::SetDeclaration(std::string_view text) {
  if (text.empty()) throw Exception(Name() + ".Declaration mustn't be empty!");
  Declaration_ = std::string(text);
  // Cleared first, so that a malformed text leaves an empty Name and SetScript adds no function,
  // instead of reusing the previous declaration.
  Parsed_ = TFunctionDeclaration();
  Parsed_ = ParseDeclaration(text, Name() + ".Declaration");
}

// Passing the engine that is already attached removes the function and builds it anew, which is
// how a changed declaration takes effect.
void TwsFunc::SetScript(TWebScript* engine) {
  if (Script_) {
    if (Function_ && Script_->RemoveFunction(Function_)) delete Function_;
    Function_ = nullptr;
    Script_->DetachClient(this);
  }
  Script_ = engine;
  if (!Script_) return;
  Script_->AttachClient(this);
  // Without a declaration there is nothing to add.
  if (Parsed_.Name.empty()) return;
  auto f = std::make_unique<TCompFunction>(Parsed_.Name, Parsed_.ResultType);
  for (const TTypes& p : Parsed_.Patterns) f->AddPatternAlways(p);
  f->Component = this;
  f->OnEval = OnEval_;
  Function_ = static_cast<TCompFunction*>(Script_->AddFunction(std::move(f)));
}

void TwsFunc::SetOnEval(TFuncEvalEvent handler) {
  OnEval_ = std::move(handler);
  // The live function holds its own handler, so it is updated too; unlike a declaration, a new
  // handler needs no second SetScript.
  if (Function_) Function_->OnEval = OnEval_;
}

}  // namespace tarvel
