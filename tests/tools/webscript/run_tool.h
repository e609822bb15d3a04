// Runs bin/webscript as a separate process, as a user or a script would,
// and collects what it wrote and its exit status.
#pragma once

#include <string>
#include <vector>

namespace tarvel::testing {

struct TToolRun {
  int Status = -1;  // the exit status; -1 when the program did not exit normally
  std::string Out;
  std::string Err;
};

// args follow the program name; stdinText is what the program reads from
// standard input; the program runs in the folder workDir (the current one
// when empty).
TToolRun RunWebscript(const std::vector<std::string>& args, const std::string& stdinText = "",
                      const std::string& workDir = "");

}  // namespace tarvel::testing
