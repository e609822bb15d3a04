// The engine's output texts and its table of handle objects.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "script/engine/script_errors.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

// A name that climbs out of the include folder is refused, in the
// system's own spelling and in ours.
void CheckFileName(std::string_view name) {
  if (name.find("..\\") != std::string_view::npos || name.find("../") != std::string_view::npos)
    throw ERTE("You can't use \"..\\\" in a filename!");
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(errno));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void TWebScript::CheckOutputIndex(int index) const {
  if (index < 0 || index >= OutputCount())
    throw ERTE("Invalid Output index: " + std::to_string(index) + ". Should be >= 0 and < " +
               std::to_string(OutputCount()));
}

void TWebScript::Send(std::string_view text) { Outputs_[size_t(ActiveOutput_)] += text; }

void TWebScript::SendLn(std::string_view text) {
  std::string& out = Outputs_[size_t(ActiveOutput_)];
  out += text;
  out += "\r\n";
}

void TWebScript::SendFile(std::string_view name) {
  CheckFileName(name);
  Send(ReadFileBytes(IncludePath_ + std::string(name)));
}

int TWebScript::AddOutput() {
  Outputs_.emplace_back();
  return OutputCount() - 1;
}

void TWebScript::SetActiveOutput(int index) {
  CheckOutputIndex(index);
  ActiveOutput_ = index;
}

const std::string& TWebScript::GetOutput(int index) const {
  CheckOutputIndex(index);
  return Outputs_[size_t(index)];
}

void TWebScript::SetOutput(int index, std::string text) { OutputText(index) = std::move(text); }

std::string& TWebScript::OutputText(int index) {
  CheckOutputIndex(index);
  return Outputs_[size_t(index)];
}

int TWebScript::AddHandle(std::unique_ptr<TwsObject> object) {
  for (size_t i = 0; i < Handles_.size(); ++i) {
    if (!Handles_[i]) {
      Handles_[i] = std::move(object);
      return static_cast<int>(i);
    }
  }
  Handles_.push_back(std::move(object));
  return HandleCount() - 1;
}

TwsObject* TWebScript::GetHandle(int handle) const {
  if (handle < 0 || handle >= HandleCount()) throw ERTE("Invalid Handle.");
  TwsObject* object = Handles_[size_t(handle)].get();
  if (!object) throw ERTE("Handle Closed.");
  return object;
}

void TWebScript::CloseHandle(int handle) {
  if (handle < 0 || handle >= HandleCount())
    throw EStringListError("List index out of bounds (" + std::to_string(handle) + ")");
  Handles_[size_t(handle)].reset();
}

}  // namespace tarvel
