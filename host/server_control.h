// What the host does with the core engine, apart from how it is shown:
// the start and exit sequences, the Start and Stop commands, the menu
// states and hint texts, and the core error steps. The tray window and the
// console mode both drive this class; the tray adds its safe-mode check
// and idle trimming in its own FormCreate around this one.
#pragma once

#include <functional>
#include <string>

#include "host/core_binding.h"

namespace tarvel {

inline constexpr const char* kHintStarted = "TARVEL Application Server (started)";
inline constexpr const char* kHintStopped = "TARVEL Application Server (stopped)";
inline constexpr const char* kCoreErrorHint = "TARVEL Core Engine Error";
inline constexpr const char* kCoreErrorMessage = "TARVEL Core Engine Error\r\nServer not started";

// The enabled state of the menu's command items and the tray hint.
struct TMenuState {
  bool AboutItem = true;
  bool StartServerItem = false;
  bool StopServerItem = true;
  bool CloseItem = true;
  std::string Hint = kHintStarted;
};

class TServerControl {
public:
  using TShowError = std::function<void(const std::string& Message)>;

  // ShowError shows the core error message to the user (a message box, or
  // standard error in console mode).
  TServerControl(TCoreBinding& Core, TShowError ShowError);

  // Clears the flags, loads the core with code 512, initialises and starts
  // it; any failure runs the core error steps.
  void FormCreate();
  void StartServerItemClick();
  void StopServerItemClick();
  // Disables every command item; the caller then closes its window.
  void CloseItemClick();
  // Stops and finalises an initialised core (even one already stopped from
  // the menu), then unloads the library.
  void FormClose();

  const TMenuState& Menu() const { return FMenu; }

private:
  void ShowServerState(bool Started);
  void CoreError();

  TCoreBinding& FCore;
  TShowError FShowError;
  TMenuState FMenu;
};

}  // namespace tarvel
