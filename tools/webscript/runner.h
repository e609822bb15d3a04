// Drives one engine for bin/webscript: compile, then run or dump the tree,
// and report on the given streams.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "tools/webscript/options.h"

namespace tarvel::webscript {

enum TExitStatus : int {
  esSuccess = 0,        // the run ended normally or by "exit"; or the tree was dumped
  esCompileErrors = 1,  // compilation recorded errors; nothing ran
  esRunFailed = 2,      // the run ended with a run-time error or an escape
  esUsage = 3,          // bad command line, unreadable script file
};

// Compiles text as the options say and runs it (or dumps its tree). Output
// 0 goes to out byte for byte; each message's formatted text goes to err,
// one line each, in list order.
TExitStatus RunScript(const TOptions& options, std::string_view text, std::ostream& out, std::ostream& err);

// The include folder when none is given: the script file's own folder.
std::string DefaultIncludePath(const std::string& file);

}  // namespace tarvel::webscript
