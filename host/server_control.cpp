/*
 * Drives the core through the binding and records the outcome as menu state, which the owner reads
 * through Menu() and has to display itself. FormCreate comes first and FormClose last; the Start
 * and Stop commands between them act only while the library is loaded.
 */
#include "host/server_control.h"

namespace tarvel {

TServerControl::TServerControl(TCoreBinding& Core, TShowError ShowError)
    : FCore(Core), FShowError(std::move(ShowError)) {}

void TServerControl::FormCreate() {
  FCore.ClearFlags();
  if (!FCore.LoadCore(kCoreCode)) return CoreError();
  if (!FCore.InitCore(kCoreCode)) return CoreError();
  // The menu state needs no update here, since the defaults of TMenuState already describe a
  // started server.
  FCore.StartTarvel();
}

void TServerControl::StartServerItemClick() {
  if (!FCore.CoreLoaded()) return;
  FCore.StartTarvel();
  ShowServerState(true);
}

void TServerControl::StopServerItemClick() {
  if (!FCore.CoreLoaded()) return;
  FCore.StopTarvel();
  ShowServerState(false);
}

void TServerControl::ShowServerState(bool Started) {
  FMenu.StartServerItem = !Started;
  FMenu.StopServerItem = Started;
  FMenu.Hint = Started ? kHintStarted : kHintStopped;
}

void TServerControl::CloseItemClick() {
  FMenu.AboutItem = FMenu.StartServerItem = FMenu.StopServerItem = FMenu.CloseItem = false;
}

void TServerControl::FormClose() {
  if (!FCore.CoreLoaded()) return;
  // After a failed InitCore the library is loaded but not initialised, so it is only unloaded.
  if (FCore.CoreInitialized()) {
    FCore.StopTarvel();
    FCore.DoneTarvel();
  }
  FCore.UnloadCore();
}

void TServerControl::CoreError() {
  FMenu.Hint = kCoreErrorHint;
  FMenu.StartServerItem = FMenu.StopServerItem = false;
  if (FShowError) FShowError(kCoreErrorMessage);
}

}  // namespace tarvel
