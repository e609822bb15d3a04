// Console mode: the server runs in the foreground until SIGINT or SIGTERM.
#pragma once

#include <signal.h>

#include <string>

namespace tarvel {

// The signals that stop the server in either mode: SIGINT and SIGTERM.
sigset_t StopSignals();

// Starts the core from ModuleFolder and serves until a stop signal.
// Returns the process exit code: 0 after a clean stop, 1 when the core
// could not be loaded or initialised.
int RunConsole(const std::string& ModuleFolder);

}  // namespace tarvel
