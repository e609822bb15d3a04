// Compiler switches: {$I 'file'} / {$INCLUDE 'file'} compiles another file
// in place, {$L 'name'} / {$LOAD 'name'} and {$U 'name'} / {$UNLOAD 'name'}
// load and unload a plugin while compiling.
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "rtl/exception.h"
#include "script/engine/compiler.h"
#include "script/engine/script_errors.h"
#include "script/engine/tokenizer.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

using K = TTokenKind;

constexpr std::string_view kIncludeExtension = ".vuz";
// Include files that include each other would otherwise recurse until the
// stack runs out.
constexpr int kMaxIncludeDepth = 32;

enum class TSwitch { Include, Load, Unload };

constexpr std::array<std::pair<std::string_view, TSwitch>, 6> kSwitches{{{"I", TSwitch::Include},
                                                                        {"INCLUDE", TSwitch::Include},
                                                                        {"L", TSwitch::Load},
                                                                        {"LOAD", TSwitch::Load},
                                                                        {"U", TSwitch::Unload},
                                                                        {"UNLOAD", TSwitch::Unload}}};

// A name that climbs out of the include folder is refused, written with
// either path delimiter.
void CheckIncludeName(std::string_view name) {
  if (name.find("..\\") != std::string_view::npos || name.find("../") != std::string_view::npos)
    throw ERTE("You can't use \"..\\\" in a filename!");
}

// IncludePath + name, with ".vuz" appended unless that is already the
// extension (letter case counts: "lib.VUZ" becomes "lib.VUZ.vuz").
std::string IncludeFileName(const std::string& includePath, const std::string& name) {
  std::string file = includePath + name;
  if (std::filesystem::path(file).extension() != kIncludeExtension) file += kIncludeExtension;
  return file;
}

bool IncludeFileExists(const std::string& file) {
  std::error_code ec;
  auto status = std::filesystem::status(file, ec);
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::string ReadIncludeFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"" + file + "\". " + std::strerror(errno));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// switch -> SwitchStart Name StringConst "}"
void TCompiler::CompileSwitch(TFuncExpr& parent) {
  if (!Tokens().Peek(K::Name)) Stop("Name expected");
  const std::string name = Tokens().Current()->Text;
  Tokens().Skip();
  for (auto [switchName, kind] : kSwitches) {
    if (name != switchName) continue;
    if (kind == TSwitch::Include) return CompileInclude(parent);
    return CompilePluginSwitch(kind == TSwitch::Load);
  }
  Stop("Unknown compiler switch: \"" + name + "\"");
}

// A missing file is an error after which compiling goes on without it.
// The file is read in the main text's mode, so in an HTML mode it starts
// with HTML text.
void TCompiler::CompileInclude(TFuncExpr& parent) {
  const std::string name = SwitchArgument();
  CheckIncludeName(name);
  const std::string file = IncludeFileName(Engine_.IncludePath(), name);
  const bool exists = IncludeFileExists(file);
  if (!exists) Error(LastPos(), "Include file \"" + file + "\" not found!");
  CloseSwitch();
  if (!exists) return;
  if (IncludeDepth_ >= kMaxIncludeDepth)
    Stop("Include files nested too deeply (more than " + std::to_string(kMaxIncludeDepth) + " levels)");
  ++IncludeDepth_;
  struct TLeave {
    int& Depth;
    ~TLeave() { --Depth; }
  } leave{IncludeDepth_};
  std::string text = ReadIncludeFile(file);
  parent.AddArg(CompileModule(text, file));
  NoteInclude(file, std::move(text));
}

void TCompiler::CompilePluginSwitch(bool load) {
  const std::string name = SwitchArgument();
  CloseSwitch();
  Engine_.CompileTrace().OneOff();  // a plugin's Load and Unload run code of their own
  if (load) {
    Engine_.LoadPlugin(name);
  } else {
    Engine_.UnloadPlugin(name);
  }
}

void TCompiler::NoteInclude(const std::string& file, std::string text) {
  TIncludeStamp stamp;
  if (!stamp.Take(file, std::move(text))) return Engine_.CompileTrace().OneOff();
  Engine_.CompileTrace().Includes.push_back(std::move(stamp));
}

std::string TCompiler::SwitchArgument() {
  if (!Tokens().Peek(K::StringConst)) Stop("String expected.");
  std::string text = Tokens().Current()->Text;
  Tokens().Skip();
  return text;
}

void TCompiler::CloseSwitch() {
  if (!Tokens().Peek(K::RightBrace)) Stop("\"}\" expected");
  Tokens().Current()->Kind = K::Separator;
}

}  // namespace tarvel
