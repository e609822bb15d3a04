// The message list of an engine: what compiling and running a script
// report, and the table of module names that message positions refer to.
//
// AddFailure, AddStop and AddRuntime record their message and then raise
// EScriptError; whoever calls them lets that exception travel up to the
// engine's compile or run operation, which catches it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/engine/source_pos.h"

namespace tarvel {

class TMsgs;

// The name under which the main script text is registered. Messages in it
// are shown without a file name.
inline constexpr std::string_view kMainModuleName = "*MainModule*";

class TMsg {
public:
  TMsg(TMsgs* msgs, std::string text) : Msgs(msgs), Text(std::move(text)) {}
  virtual ~TMsg();
  // The text shown for the message.
  virtual std::string FormattedText() const { return Text; }
  // The bare text, without position or label.
  virtual std::string PlainText() const { return Text; }

  TMsgs* Msgs;  // not owned: the list that holds this message
  std::string Text;
};

// A plugin's self-description or a removed plugin function.
class TInfoMsg : public TMsg {
public:
  using TMsg::TMsg;
};

// A failure without a script position (running a script with errors).
class TExceptMsg : public TMsg {
public:
  using TMsg::TMsg;
};

// A message about a place in a script.
class TScriptMsg : public TMsg {
public:
  TScriptMsg(TMsgs* msgs, std::string text, const TSourcePos& pos)
      : TMsg(msgs, std::move(text)), Pos(pos) {}
  // "<text> [line: L, column: C]", with ", file: <module>" for any module
  // but the main text.
  std::string FormattedText() const override;

  TSourcePos Pos;
};

class TWarningMsg : public TScriptMsg {
public:
  using TScriptMsg::TScriptMsg;
  std::string FormattedText() const override { return "Warning: " + TScriptMsg::FormattedText(); }
};

class TErrorMsg : public TScriptMsg {
public:
  using TScriptMsg::TScriptMsg;
  std::string FormattedText() const override { return "Error: " + TScriptMsg::FormattedText(); }
};

class TStopMsg : public TScriptMsg {
public:
  using TScriptMsg::TScriptMsg;
  std::string FormattedText() const override { return "Error: " + TScriptMsg::FormattedText(); }
};

class TRuntimeMsg : public TScriptMsg {
public:
  using TScriptMsg::TScriptMsg;
  std::string FormattedText() const override {
    return "RUNTIME ERROR: " + TScriptMsg::FormattedText();
  }
};

class TMsgs {
public:
  // Appends a module name (duplicates allowed) and returns its index.
  int32_t RegisterModule(std::string_view name);
  // The module name at index, or empty text for an index outside the table.
  std::string_view ModuleName(int32_t index) const;
  int32_t ModuleCount() const { return static_cast<int32_t>(Modules_.size()); }

  void AddInfo(std::string text);
  [[noreturn]] void AddFailure(std::string text);
  void AddWarning(const TSourcePos& pos, std::string text);
  // Records an error after which compiling goes on.
  void AddError(const TSourcePos& pos, std::string text);
  [[noreturn]] void AddStop(const TSourcePos& pos, std::string text);
  [[noreturn]] void AddRuntime(const TSourcePos& pos, std::string text);

  // Frees every message, empties the module table and resets HasErrors.
  void Clear();
  int Count() const { return static_cast<int>(Items_.size()); }
  // The message at index (0-based, in the order added); raises
  // EStringListError "List index out of bounds (<index>)" outside the list.
  TMsg& Items(int index) const;
  bool HasErrors() const { return HasErrors_; }

private:
  void Append(std::unique_ptr<TMsg> msg, bool isError);

  std::vector<std::string> Modules_;
  std::vector<std::unique_ptr<TMsg>> Items_;
  bool HasErrors_ = false;
};

}  // namespace tarvel
