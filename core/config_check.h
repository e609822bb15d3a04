// `tarvel --test-config`: reads the whole configuration the way the server
// would and reports every problem at once, without binding a port or
// connecting to a database. Unknown sections and keys are only warnings,
// since extensions read sections of their own.
#pragma once

#include <string>
#include <vector>

namespace tarvel {

struct TConfigProblem {
  bool Error = true;  // false: a warning, which does not stop the server
  std::string File;
  std::string Section;
  std::string Key;
  std::string Value;
  std::string Message;
};

// "<file>: error: [Section] Key=Value: Message"; a secret's value is not shown.
std::string FormatProblem(const TConfigProblem& Problem);

// Checks conf/httpd.conf below ServerRoot (ending with "/"), the files it
// names and the extension libraries in ModuleFolder (ending with "/").
std::vector<TConfigProblem> CheckConfiguration(const std::string& ServerRoot, const std::string& ModuleFolder);

bool HasErrors(const std::vector<TConfigProblem>& Problems);

}  // namespace tarvel
