// The host's hold on the core engine library: loading it by code, its four
// entry points, and the two flags the host's menu and exit steps depend on.
// Plain C++, shared by the console mode and the tray mode.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core_contract/entry_points.h"
#include "rtl/platform/dynlib.h"

namespace tarvel {

// The code the host always passes, and the one of the extended build.
inline constexpr int32_t kCoreCode = 512;
inline constexpr int32_t kCoreExCode = 513;

// The file a code selects ("TarvelCore.so", "TarvelCoreEx.so"); empty text
// for any other code.
std::string CoreLibraryName(int32_t Code);

class TCoreBinding {
public:
  // ModuleFolder ends with "/": the folder the core library is loaded from.
  explicit TCoreBinding(std::string ModuleFolder) : FModuleFolder(std::move(ModuleFolder)) {}

  // Loads the library the code selects and finds the four entry points.
  // Any failure leaves nothing loaded and returns false, with the reason in
  // LastError. Sets CoreLoaded on success.
  bool LoadCore(int32_t Code);
  // Calls InitTarvel; sets CoreInitialized when it returns true.
  bool InitCore(int32_t Code);
  // Unloads the library (errors are ignored) and clears both flags.
  void UnloadCore();

  bool CoreLoaded() const { return FCoreLoaded; }
  bool CoreInitialized() const { return FCoreInitialized; }
  void ClearFlags() { FCoreLoaded = FCoreInitialized = false; }
  const std::string& LastError() const { return FLastError; }

  TStartTarvel StartTarvel = nullptr;
  TStopTarvel StopTarvel = nullptr;
  TInitTarvel InitTarvel = nullptr;
  TDoneTarvel DoneTarvel = nullptr;

private:
  std::string FModuleFolder;
  DynLib FLibrary;
  bool FCoreLoaded = false;
  bool FCoreInitialized = false;
  std::string FLastError;
};

}  // namespace tarvel
