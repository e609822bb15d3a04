// The compiler's side of plugin unloading. While a text is being compiled
// its tree is not yet the engine's, so the compiler notes each call it
// makes of a plugin's function; {$UNLOAD} refuses to unload a plugin whose
// functions the text has called so far.
#pragma once

#include <string>
#include <string_view>

#include "rtl/strings.h"

namespace tarvel {

class TWebScript;
class TFunction;

// The plugins of one engine: the libraries loaded into it and the list
// that every compilation loads first. Each loaded plugin is a line of
// Loaded() (its key, the file's absolute path in upper case) whose object
// is the open library; the library object is also the ModuleHandle of
// every function the plugin's "Load" added, so unloading removes exactly
// those. Failures become the engine's messages.
class TPluginManager {
public:
  explicit TPluginManager(TWebScript& engine) : Engine_(engine) {}
  TPluginManager(const TPluginManager&) = delete;
  TPluginManager& operator=(const TPluginManager&) = delete;

  // True if the plugin was loaded now.
  bool Load(std::string_view name);
  void Unload(std::string_view name);
  std::string Info(std::string_view name, std::string_view key);
  std::string LoadedAt(int index) const;
  const TStringList& Loaded() const { return Loaded_; }

  const TStringList& ToLoad() const { return ToLoad_; }
  void SetToLoad(const TStrings& names) { ToLoad_.Assign(names); }
  // At the start of a compilation: loads the listed plugins not loaded yet,
  // the last first.
  void LoadListed();
  // At the engine's destruction, the last loaded first; a failing
  // "Unload" is passed over.
  void UnloadAll();

  // The module whose code is adding functions: a plugin library while its
  // "Load" runs, else null for the engine's own.
  void* LoadingModule() const { return LoadingModule_; }

private:
  TWebScript& Engine_;
  TStringList Loaded_;
  TStringList ToLoad_;
  void* LoadingModule_ = nullptr;
};

// Called for every call node the compiler makes; f may be null.
void NotePluginCall(TWebScript& engine, const TFunction* f);

}  // namespace tarvel
