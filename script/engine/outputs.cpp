// The output texts of a run, and the engine's sending of a file into them.
#include "script/engine/outputs.h"

#include <algorithm>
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

void TOutputs::Reset() {
  // Room for what the last run's page held, up to a bound: one huge page
  // does not make every later run hold as much.
  constexpr size_t kMostReserved = 256 * 1024;
  Items_.assign(1, std::string());
  Items_[0].reserve(std::min(SizeHint_, kMostReserved));
  Active_ = 0;
}

std::string TOutputs::Take(int index) {
  std::string& text = Text(index);
  SizeHint_ = text.size();
  return std::move(text);
}

void TOutputs::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw ERTE("Invalid Output index: " + std::to_string(index) + ". Should be >= 0 and < " +
               std::to_string(Count()));
}

void TOutputs::SendLn(std::string_view text) {
  std::string& out = Items_[size_t(Active_)];
  out += text;
  out += "\r\n";
}

int TOutputs::Add() {
  Items_.emplace_back();
  return Count() - 1;
}

void TOutputs::SetActive(int index) {
  CheckIndex(index);
  Active_ = index;
}

const std::string& TOutputs::Get(int index) const {
  CheckIndex(index);
  return Items_[size_t(index)];
}

std::string& TOutputs::Text(int index) {
  CheckIndex(index);
  return Items_[size_t(index)];
}

void TWebScript::SendFile(std::string_view name) {
  CheckFileName(name);
  Send(ReadFileBytes(IncludePath_ + std::string(name)));
}

}  // namespace tarvel
