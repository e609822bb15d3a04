// The command line of bin/webscript:
//   webscript [--mode normal|asp|comment] [--include-path DIR]
//             [--plugin-path DIR] [--timeout SECONDS] [--no-libs]
//             [--objects] [--dump-tree] [--tree] FILE|-
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rtl/exception.h"
#include "script/engine/token.h"

namespace tarvel::webscript {

struct TOptions {
  TTokenizerMode Mode = tmNormal;
  // Unset: the folder of FILE (the current folder for standard input).
  std::optional<std::string> IncludePath;
  std::optional<std::string> PluginPath;
  uint32_t Timeout = 0;  // seconds; 0 for no limit
  uint64_t MaxMemory = 0;  // bytes one string or array may hold; 0 for no limit
  bool NoLibs = false;
  bool Objects = false;  // the object libraries, with Page, as a page gets them
  bool DumpTree = false;
  bool TreeOnly = false;  // run without the fast form
  bool Help = false;
  std::string File;  // "-" for standard input
};

// Raised for a command line that cannot be used; the message says why.
class EUsageError : public Exception {
public:
  using Exception::Exception;
};

// Raises EUsageError. "--name value" and "--name=value" are both taken.
TOptions ParseOptions(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace tarvel::webscript
