// tarvel [--console | --test-config] [--root DIR] [--version] [--help]
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "host/config_test_command.h"
#include "host/console_host.h"
#ifdef TARVEL_TRAY
#include "host/tray/desktop_probe.h"
#include "host/tray/tray_application.h"
#endif
#include "rtl/platform/dynlib.h"

namespace {

constexpr const char* kUsage =
    "Usage: tarvel [--console | --test-config] [--root DIR] [--version] [--help]\n"
    "  --console      run in the foreground until Ctrl+C (also when no display is available)\n"
    "  --test-config  check the configuration, print each problem, exit 0 when it can serve, else 1\n"
    "  --root DIR     the server root, holding conf/httpd.conf (default: the folder above bin/)\n"
    "  --version      print the version and exit\n"
    "  --help         print this text and exit\n";

// What the command line asked for. An empty Root leaves TARVEL_ROOT as the environment has it.
struct TOptions {
  bool Console = false;
  bool TestConfig = false;
  std::string Root;
};

// stat follows links, so a link to a folder counts as a folder; a path that stat cannot reach does
// not.
bool IsFolder(const std::string& Path) {
  struct stat info{};
  return stat(Path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Exit code for a bad command line; -1 when the options are fine.
int ParseOptions(int argc, char** argv, TOptions& Options) {
  // Options are taken from left to right, and --help or --version ends the parse at once: an
  // unknown option before it gives 2, one after it is never looked at.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--console") {
      Options.Console = true;
    } else if (arg == "--test-config") {
      Options.TestConfig = true;
    } else if (arg == "--root" && i + 1 < argc) {
      // Takes the next argument whatever it looks like, so "--root --console" names a folder
      // called "--console". When --root comes last, the last branch reports the missing folder.
      Options.Root = argv[++i];
    } else if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--version") {
      std::cout << "Tarvel " << TARVEL_VERSION << "\n";
      return 0;
    } else {
      std::cerr << "tarvel: " << (arg == "--root" ? "--root needs a folder" : "unknown option " + arg)
                << "\n" << kUsage;
      return 2;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  int done = ParseOptions(argc, argv, options);
  // Both 0 and 2 end the program here; only -1 goes on.
  if (done >= 0) return done;
  if (!options.Root.empty()) {
    if (!IsFolder(options.Root)) {
      std::cerr << "tarvel: --root " << options.Root << ": not a folder\n";
      return 2;
    }
    // The core engine reads the server root from here when it initialises.
    setenv("TARVEL_ROOT", options.Root.c_str(), 1);
  }
  // Relative to the executable, not to the working directory. The closing slash is required
  // because LoadCore appends the file name directly.
  std::string modules = tarvel::ExecutableFolder() + "../lib/tarvel/";
  // Decided before the tray is considered, so --test-config wins over --console and needs no
  // display.
  if (options.TestConfig) return tarvel::RunConfigTest(modules);
#ifdef TARVEL_TRAY
  if (!options.Console) {
    // Asked before any Qt application exists: without a display Qt ends the process.
    switch (tarvel::ProbeDesktop()) {
      case tarvel::TDesktop::Ready:
        return tarvel::RunTray(argc, argv, modules);
      case tarvel::TDesktop::NoTray:
        std::cerr << "tarvel: no system tray on this display; running in console mode\n";
        break;
      // Goes on to console mode without a message, unlike the case above.
      case tarvel::TDesktop::NoDisplay:
        break;
    }
  }
#else
  // The variables only decide whether the message is shown; console mode follows either way.
  bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!options.Console && display)
    std::cerr << "tarvel: this build has no tray mode; running in console mode\n";
#endif
  return tarvel::RunConsole(modules);
}
