// Components that bring functions into an engine: a function library
// (TwsLib), which adds a set of functions when it is attached, and a
// function component (TwsFunc), one function given by a textual
// declaration and an event.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/component.h"
#include "script/engine/function.h"
#include "script/engine/types.h"
#include "script/engine/web_script.h"

namespace tarvel {

class TwsLib : public TComponent, public TScriptClient {
public:
  explicit TwsLib(TComponent* AOwner = nullptr);
  ~TwsLib() override;
  void BeforeDestruction() override;
  std::string ClassName() const override { return "TwsLib"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

  TWebScript* Script() const { return Script_; }
  // Detaching removes and frees the library's functions; attaching adds
  // them (AddFunctions). When the engine goes, the library lets go of it.
  void SetScript(TWebScript* engine);

  // Adds f to the attached engine (which takes ownership) and remembers it
  // as the library's. Raises like TWebScript::AddFunction.
  TFunction* AddFunction(std::unique_ptr<TFunction> f);
  // Each library adds its functions here with AddFunction.
  virtual void AddFunctions() = 0;
  // Takes the library's functions out of the engine and frees them.
  virtual void RemoveFunctions();

  void ScriptDestroying(TWebScript* engine) override { SetScript(nullptr); }

private:
  TWebScript* Script_ = nullptr;        // not owned
  std::vector<TFunction*> Functions_;   // not owned: the engine's table holds them
};

// What a declaration such as "MAX(INTEGER, INTEGER), (FLOAT OPEN): MULT"
// says.
struct TFunctionDeclaration {
  std::string Name;
  std::vector<TTypes> Patterns;
  TTypeCode ResultType = tcVoid;
};

// Parses a declaration with a tokenizer and a message list of its own; a
// malformed one raises EScriptError (the message is not kept).
TFunctionDeclaration ParseDeclaration(std::string_view text, std::string_view moduleName);

class TwsFunc : public TComponent, public TScriptClient {
public:
  explicit TwsFunc(TComponent* AOwner = nullptr);
  ~TwsFunc() override;
  void BeforeDestruction() override;
  std::string ClassName() const override { return "TwsFunc"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

  const std::string& Declaration() const { return Declaration_; }
  // Raises Exception "<Name>.Declaration mustn't be empty!" for empty text
  // and EScriptError for a malformed one. Takes effect at the next
  // SetScript: set the declaration first.
  void SetDeclaration(std::string_view text);
  TWebScript* Script() const { return Script_; }
  void SetScript(TWebScript* engine);
  const TFuncEvalEvent& OnEval() const { return OnEval_; }
  void SetOnEval(TFuncEvalEvent handler);

  std::string Description;  // kept for the host; the engine does not use it
  const TFunctionDeclaration& Parsed() const { return Parsed_; }
  TCompFunction* Function() const { return Function_; }

  void ScriptDestroying(TWebScript* engine) override { SetScript(nullptr); }

private:
  std::string Declaration_;
  TFunctionDeclaration Parsed_;
  TWebScript* Script_ = nullptr;       // not owned
  TCompFunction* Function_ = nullptr;  // not owned: held by Script_'s table
  TFuncEvalEvent OnEval_;
};

}  // namespace tarvel
