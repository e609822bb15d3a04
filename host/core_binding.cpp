/*
 * Opens the core engine library that a code selects and keeps its entry points as plain function
 * pointers. LoadCore has to succeed before InitCore does anything. The pointers are usable only
 * while FLibrary stays loaded, so UnloadCore nulls them along with it.
 */
#include "host/core_binding.h"

#include <exception>

namespace tarvel {

std::string CoreLibraryName(int32_t Code) {
  if (Code == kCoreCode) return "TarvelCore.so";
  if (Code == kCoreExCode) return "TarvelCoreEx.so";
  return {};
}

bool TCoreBinding::LoadCore(int32_t Code) {
  std::string name = CoreLibraryName(Code);
  if (name.empty()) {
    FLastError = "no core engine library for code " + std::to_string(Code);
    return false;
  }
  try {
    // Held in a local until every lookup is done: if one throws, FLibrary is untouched and the
    // catch clears the pointers already set.
    DynLib library(FModuleFolder + name);
    StartTarvel = library.Function<TStartTarvel>("StartTarvel");
    StopTarvel = library.Function<TStopTarvel>("StopTarvel");
    InitTarvel = library.Function<TInitTarvel>("InitTarvel");
    DoneTarvel = library.Function<TDoneTarvel>("DoneTarvel");
    FLibrary = std::move(library);
  } catch (const std::exception& e) {
    StartTarvel = StopTarvel = nullptr;
    InitTarvel = nullptr;
    DoneTarvel = nullptr;
    FLastError = e.what();
    return false;
  }
  FCoreLoaded = true;
  return true;
}

bool TCoreBinding::InitCore(int32_t Code) {
  if (!FCoreLoaded) return false;
  // A false result leaves the library loaded, so UnloadCore is still needed.
  FCoreInitialized = InitTarvel(Code);
  if (!FCoreInitialized) FLastError = "InitTarvel returned false";
  return FCoreInitialized;
}

void TCoreBinding::UnloadCore() {
  StartTarvel = StopTarvel = nullptr;
  InitTarvel = nullptr;
  DoneTarvel = nullptr;
  FLibrary.Unload();
  // Nothing is left to call: a second exit step must not reach the library.
  ClearFlags();
}

}  // namespace tarvel
