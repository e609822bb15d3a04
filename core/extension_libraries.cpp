/*
 * Load fills a map from library name to opened library and entry point under the exclusive lock,
 * Find reads the pointer under the shared one, and UnloadAll empties the map. The pointer outlives
 * Find's lock, so it may be called only while its library stays loaded.
 */
#include "core/extension_libraries.h"

#include "core/error_log.h"

namespace tarvel {

void TExtensionLibraries::Load(const std::string& Folder, const std::set<std::string>& Names,
                               const std::map<std::string, int32_t>& Limits, const TLogProc& Log) {
  std::unique_lock<std::shared_mutex> hold(FLock);
  for (const std::string& name : Names) {
    if (FLibraries.count(name)) continue;
    try {
      TLibrary entry{DynLib(Folder + name + ".so"), nullptr};
      entry.Proc = entry.Library.Function<TKxExtensionProc>("KxExtensionProc");
      auto setMax = entry.Library.Function<TSetMaxConnections>("SetMaxConnections");
      auto limit = Limits.find(name);
      if (limit != Limits.end()) setMax(limit->second);
      // Reached only when nothing above threw, so a name that failed has no entry: Find gives null
      // for it and a later Load tries it again.
      FLibraries.emplace(name, std::move(entry));
      Log("Extension library " + name + " loaded", kLogInfo);
    } catch (const std::exception& e) {
      std::string why = e.what();
      // The loader names the version the library was built for; say which one this is.
      if (why.find("TARVEL_") != std::string::npos) why += " (this server is version " TARVEL_VERSION ")";
      Log("Extension library " + name + " not available: " + why, kLogError);
    }
  }
}

TKxExtensionProc TExtensionLibraries::Find(const std::string& Name) const {
  std::shared_lock<std::shared_mutex> hold(FLock);
  auto it = FLibraries.find(Name);
  return it == FLibraries.end() ? nullptr : it->second.Proc;
}

void TExtensionLibraries::UnloadAll() {
  std::unique_lock<std::shared_mutex> hold(FLock);
  FLibraries.clear();
}

}  // namespace tarvel
