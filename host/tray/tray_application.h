// Tray mode: the host's start-up, from the instance check through the
// splash to the control window's message loop.
#pragma once

#include <string>

namespace tarvel {

inline constexpr const char* kAbnormalTermination = "Abnormal TARVEL termination";

// Runs the host in the notification area, loading the core engine from
// ModuleFolder. Needs a display (see ProbeDesktop). Returns the exit code.
int RunTray(int& argc, char** argv, const std::string& ModuleFolder);

}  // namespace tarvel
