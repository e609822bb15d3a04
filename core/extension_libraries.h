// The extension libraries the configuration routes to, each loaded once
// from the engine's module folder (<folder>/<name>.so) and kept until
// UnloadAll, whose unloading runs every module instance's OnDestroy.
// Lookups happen on every connection thread, and a reload loads libraries
// while requests run; UnloadAll only while no request is being served.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <shared_mutex>
#include <string>

#include "framework/core_contract/entry_points.h"
#include "rtl/platform/dynlib.h"

namespace tarvel {

class TExtensionLibraries {
public:
  using TLogProc = std::function<void(const std::string& Text, int32_t Level)>;

  // Loads every library in Names not loaded yet and passes it its [Limits]
  // entry through SetMaxConnections. A library that cannot be loaded is
  // logged and stays unavailable; the others are loaded all the same.
  void Load(const std::string& Folder, const std::set<std::string>& Names,
            const std::map<std::string, int32_t>& Limits, const TLogProc& Log);
  // The library's KxExtensionProc, or null when it is not loaded.
  TKxExtensionProc Find(const std::string& Name) const;
  void UnloadAll();

private:
  struct TLibrary {
    DynLib Library;
    TKxExtensionProc Proc = nullptr;
  };
  mutable std::shared_mutex FLock;  // guards FLibraries
  std::map<std::string, TLibrary> FLibraries;
};

}  // namespace tarvel
