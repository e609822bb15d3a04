// Plugins: libraries that add functions (and host data items) to one
// engine.
#include "script/engine/plugins.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "rtl/exception.h"
#include "rtl/platform/dynlib.h"
#include "rtl/text.h"
#include "script/engine/plugin_api.h"
#include "script/engine/script_errors.h"
#include "script/engine/tokenizer.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

namespace fs = std::filesystem;

class TPluginLibrary : public TObject {
public:
  explicit TPluginLibrary(const std::string& file) : Lib(file) {}
  std::string ClassName() const override { return "TPluginLibrary"; }
  DynLib Lib;
};

struct TResolvedPlugin {
  std::string Path;
  std::string Key;
};

// --- Calls the compiler made of plugin functions ------------------------------
// An engine is compiled on one thread, so each thread keeps the notes of
// the compilations it runs.

struct TCallNote {
  const TWebScript* Engine;
  TModuleHandle Module;
};
thread_local std::vector<TCallNote> tCompileCalls;

void ForgetCalls(const TWebScript* engine) {
  std::erase_if(tCompileCalls, [engine](const TCallNote& n) { return n.Engine == engine; });
}

bool CalledWhileCompiling(const TWebScript* engine, TModuleHandle module) {
  return std::any_of(tCompileCalls.begin(), tCompileCalls.end(),
                     [&](const TCallNote& n) { return n.Engine == engine && n.Module == module; });
}

// Whether the tree calls a function of module anywhere, arguments and
// array indexes included. An explicit stack: a long operator chain nests
// thousands of nodes deep.
bool TreeCalls(const TExpr* root, TModuleHandle module) {
  std::vector<const TExpr*> pending{root};
  while (!pending.empty()) {
    const TExpr* e = pending.back();
    pending.pop_back();
    if (e->Kind() == TExprKind::Call) {
      auto* call = static_cast<const TFuncExpr*>(e);
      if (call->Func && call->Func->ModuleHandle == module) return true;
      for (int i = 0; i < call->ArgCount(); ++i) pending.push_back(call->Arg(i));
    } else if (e->Kind() == TExprKind::Array) {
      auto* element = static_cast<const TArrayExpr*>(e);
      for (int i = 0; i < element->IndexCount(); ++i) pending.push_back(element->Index(i));
    }
  }
  return false;
}

// --- Reporting ------------------------------------------------------------------

// Where a plugin message stands: at the token examined last while
// compiling, at the run's position otherwise.
TSourcePos ReportPos(const TWebScript& e) {
  return e.Compiling() && e.CurrentTokenizer ? e.CurrentTokenizer->LastPos() : e.CurrentPos();
}

// A compilation goes on after the error; a run (or the loading of the
// listed plugins that starts a compilation) ends with it.
void ReportFailure(TWebScript& e, std::string text) {
  if (e.Compiling()) {
    e.Msgs().AddError(ReportPos(e), std::move(text));
  } else {
    e.Msgs().AddRuntime(e.CurrentPos(), std::move(text));
  }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// --- Names ------------------------------------------------------------------------

bool HasPluginSuffix(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return SameText(std::string_view(path).substr(dot), kPluginSuffix);
}

std::string PluginFile(const TWebScript& e, std::string_view name) {
  std::string path = e.PluginPath() + std::string(name);
  if (!HasPluginSuffix(path)) path += kPluginSuffix;
  return path;
}

std::string PluginKey(const std::string& path) {
  std::error_code ignored;
  return UpperCase(fs::absolute(path, ignored).string());
}

// A name may not climb out of PluginPath; a missing file is an error
// message, and loading it then fails on its own.
TResolvedPlugin ResolvePlugin(TWebScript& e, std::string_view name) {
  if (name.find("..\\") != std::string_view::npos || name.find("../") != std::string_view::npos)
    throw ERTE("You can't use \"..\\\" in a filename!");
  TResolvedPlugin plugin{PluginFile(e, name), std::string()};
  std::error_code ignored;
  if (!fs::exists(plugin.Path, ignored))
    e.Msgs().AddError(ReportPos(e), "Couldn't find plugin file " + Quoted(plugin.Path));
  plugin.Key = PluginKey(plugin.Path);
  return plugin;
}

// --- Libraries --------------------------------------------------------------------

// The library with its required entry point, or null after reporting why
// not. The loader's own reason (file, symbol, dlerror) goes first as an
// information line, since the error text itself names only the plugin.
std::unique_ptr<TPluginLibrary> OpenPlugin(TWebScript& e, const TResolvedPlugin& plugin) {
  try {
    auto library = std::make_unique<TPluginLibrary>(plugin.Path);
    library->Lib.Symbol(kPluginLoadName);
    return library;
  } catch (const EDynLibError& x) {
    e.Msgs().AddInfo(x.what());
  }
  ReportFailure(e, "Error loading plugin " + Quoted(plugin.Key));
  return nullptr;
}

TPluginLibrary* PluginAt(const TStringList& loaded, int index) {
  return static_cast<TPluginLibrary*>(loaded.GetObject(index));
}

// The plugin's self-description; empty when it exports no "Info".
TStringList ReadInfo(const TPluginLibrary& library) {
  TStringList lines;
  auto info = reinterpret_cast<TPluginInfoProc>(library.Lib.FindSymbol(kPluginInfoName));
  if (!info) return lines;
  std::string text;
  info(&text);
  lines.SetText(text);
  return lines;
}

void AnnounceInfo(TWebScript& e, const TPluginLibrary& library) {
  if (!library.Lib.FindSymbol(kPluginInfoName)) return;
  TStringList info = ReadInfo(library);
  e.Msgs().AddInfo("Plugin Title: " + info.Values("Title"));
  e.Msgs().AddInfo("Plugin Version: " + info.Values("Version"));
  e.Msgs().AddInfo("Plugin Author: " + info.Values("Author"));
}

// Takes out and frees every function the module added, the last first.
void RemovePluginFunctions(TWebScript& e, TModuleHandle module, bool announce) {
  for (int i = e.Functions().Count() - 1; i >= 0; --i) {
    TFunction* f = e.Functions().At(i);
    if (f->ModuleHandle != module) continue;
    if (announce) e.Msgs().AddInfo("Remove function: " + f->Name);
    e.RemoveFunction(f);
    std::unique_ptr<TFunction> removed(f);
  }
}

// Removes the plugin's functions, lets it say goodbye and releases it. The
// entry leaves the list first, so a failing "Unload" still releases it.
void ReleasePlugin(TWebScript& e, TStringList& loaded, int index) {
  std::unique_ptr<TPluginLibrary> library(PluginAt(loaded, index));
  loaded.Delete(index);
  RemovePluginFunctions(e, library.get(), true);
  if (auto unload = reinterpret_cast<TPluginUnloadProc>(library->Lib.FindSymbol(kPluginUnloadName)))
    unload(&e);
}

}  // namespace

void NotePluginCall(TWebScript& engine, const TFunction* f) {
  if (f && f->ModuleHandle && !CalledWhileCompiling(&engine, f->ModuleHandle))
    tCompileCalls.push_back({&engine, f->ModuleHandle});
}

void TWebScript::LoadPlugin(std::string_view name) {
  if (Plugins_.Load(name)) Items_.AddMissingHostItems();
}

bool TPluginManager::Load(std::string_view name) {
  TWebScript& e = Engine_;
  const TResolvedPlugin plugin = ResolvePlugin(e, name);
  if (Loaded_.IndexOf(plugin.Key) >= 0) {
    ReportFailure(e, "Plugin " + Quoted(plugin.Key) + " already loaded!");
    return false;
  }
  std::unique_ptr<TPluginLibrary> library = OpenPlugin(e, plugin);
  if (!library) return false;
  auto load = library->Lib.Function<TPluginLoadProc>(kPluginLoadName);
  void* const outer = LoadingModule_;
  LoadingModule_ = library.get();
  try {
    load(&e);
  } catch (...) {
    // What the plugin added so far would outlive its code.
    LoadingModule_ = outer;
    RemovePluginFunctions(e, library.get(), false);
    throw;
  }
  LoadingModule_ = outer;
  TPluginLibrary* loaded = library.release();
  Loaded_.AddObject(plugin.Key, loaded);
  AnnounceInfo(e, *loaded);
  return true;
}

void TPluginManager::Unload(std::string_view name) {
  TWebScript& e = Engine_;
  const TResolvedPlugin plugin = ResolvePlugin(e, name);
  const int index = Loaded_.IndexOf(plugin.Key);
  if (index < 0) return e.Msgs().AddWarning(ReportPos(e), "Plugin " + Quoted(plugin.Key) + " is not loaded!");
  TModuleHandle module = PluginAt(Loaded_, index);
  const bool inUse = (e.RootExpr() && TreeCalls(e.RootExpr(), module)) ||
                     (e.Compiling() && CalledWhileCompiling(&e, module));
  if (inUse) return ReportFailure(e, "A function of this plugin in use! Unload not possible!");
  ReleasePlugin(e, Loaded_, index);
}

std::string TPluginManager::Info(std::string_view name, std::string_view key) {
  const TResolvedPlugin plugin = ResolvePlugin(Engine_, name);
  const int index = Loaded_.IndexOf(plugin.Key);
  return index < 0 ? std::string() : ReadInfo(*PluginAt(Loaded_, index)).Values(key);
}

std::string TPluginManager::LoadedAt(int index) const {
  return index >= 0 && index < Loaded_.Count() ? Loaded_[index] : std::string();
}

// A plugin that an earlier compilation loaded stays loaded and is skipped:
// loading it again would end every compilation after the first.
void TPluginManager::LoadListed() {
  ForgetCalls(&Engine_);
  for (int i = ToLoad_.Count() - 1; i >= 0; --i) {
    const std::string name = ToLoad_[i];
    if (Loaded_.IndexOf(PluginKey(PluginFile(Engine_, name))) < 0) Engine_.LoadPlugin(name);
  }
}

// At destruction, after the compiled tree is gone, so no plugin is in use.
// Destruction must not fail: a plugin's failing "Unload" is passed over.
void TPluginManager::UnloadAll() {
  ForgetCalls(&Engine_);
  for (int i = Loaded_.Count() - 1; i >= 0; --i) {
    try {
      ReleasePlugin(Engine_, Loaded_, i);
    } catch (...) {
    }
  }
}

}  // namespace tarvel
