// `tarvel --test-config`: the configuration checker from the command line.
#pragma once

#include <string>

namespace tarvel {

// Checks the configuration below the server root (found as the core finds
// it) against the libraries in ModuleFolder. Prints each problem on its own
// line and a summary; returns 0 when nothing stops the server, else 1.
int RunConfigTest(const std::string& ModuleFolder);

}  // namespace tarvel
