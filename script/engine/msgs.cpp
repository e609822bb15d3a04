/*
 * Collects the messages of compiling and running, and formats those that carry a script position.
 * A message stores a plain pointer to its list and a module index, which becomes a file name only
 * when FormattedText is called, so the list must still exist then.
 */
#include "script/engine/msgs.h"

#include "script/engine/script_errors.h"

namespace tarvel {

TMsg::~TMsg() = default;

std::string TScriptMsg::FormattedText() const {
  std::string where = "[line: " + std::to_string(Pos.Line) + ", column: " + std::to_string(Pos.Column);
  std::string_view module = Msgs ? Msgs->ModuleName(Pos.ModuleIndex) : std::string_view();
  // A position whose module is unknown is shown like one in the main text
  // rather than with an empty file name.
  if (!module.empty() && module != kMainModuleName) where += ", file: " + std::string(module);
  return Text + " " + where + "]";
}

int32_t TMsgs::RegisterModule(std::string_view name) {
  Modules_.emplace_back(name);
  return static_cast<int32_t>(Modules_.size() - 1);
}

std::string_view TMsgs::ModuleName(int32_t index) const {
  if (index < 0 || index >= ModuleCount()) return {};
  // The view points into Modules_, so it must be used before the next RegisterModule or Clear.
  return Modules_[static_cast<size_t>(index)];
}

void TMsgs::Append(std::unique_ptr<TMsg> msg, bool isError) {
  Items_.push_back(std::move(msg));
  // Later warnings leave the flag set; Clear resets it.
  if (isError) HasErrors_ = true;
}

void TMsgs::AddInfo(std::string text) {
  Append(std::make_unique<TInfoMsg>(this, std::move(text)), false);
}

void TMsgs::AddFailure(std::string text) {
  // The message is stored before the throw, since the exception is raised without the text.
  Append(std::make_unique<TExceptMsg>(this, std::move(text)), true);
  throw EScriptError();
}

void TMsgs::AddWarning(const TSourcePos& pos, std::string text) {
  Append(std::make_unique<TWarningMsg>(this, std::move(text), pos), false);
}

void TMsgs::AddError(const TSourcePos& pos, std::string text) {
  Append(std::make_unique<TErrorMsg>(this, std::move(text), pos), true);
}

void TMsgs::AddStop(const TSourcePos& pos, std::string text) {
  Append(std::make_unique<TStopMsg>(this, std::move(text), pos), true);
  throw EScriptError();
}

void TMsgs::AddRuntime(const TSourcePos& pos, std::string text) {
  Append(std::make_unique<TRuntimeMsg>(this, std::move(text), pos), true);
  throw EScriptError();
}

void TMsgs::Clear() {
  Items_.clear();
  // Positions refer to modules by index, so messages and names go together, and numbering restarts
  // at 0.
  Modules_.clear();
  HasErrors_ = false;
}

TMsg& TMsgs::Items(int index) const {
  if (index < 0 || index >= Count()) {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return *Items_[static_cast<size_t>(index)];
}

}  // namespace tarvel
