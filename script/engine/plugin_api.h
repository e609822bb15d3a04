// What a plugin library exports to the script engine, and how the engine
// calls it. A plugin is a shared library built against libwebscript; it
// exports these C names (see docs/plugins.md):
//
//   extern "C" void Load(tarvel::TWebScript* Engine);    // required
//   extern "C" void Unload(tarvel::TWebScript* Engine);  // optional
//   extern "C" void Info(std::string* Text);             // optional
//
// "Load" runs once after the library is loaded: every function it adds with
// Engine->AddFunction is marked as the plugin's and is removed when the
// plugin is unloaded; it may also set host data items. It may raise an
// Exception, which passes out of the loading operation after whatever the
// plugin added so far has been taken back. "Unload" runs once before the
// library is released. "Info" appends name=value lines (Title, Version,
// Author) to the text it is given.
#pragma once

#include <string>

namespace tarvel {

class TWebScript;

extern "C" {
using TPluginLoadProc = void (*)(TWebScript* Engine);
using TPluginUnloadProc = void (*)(TWebScript* Engine);
using TPluginInfoProc = void (*)(std::string* Text);
}

inline constexpr const char* kPluginLoadName = "Load";
inline constexpr const char* kPluginUnloadName = "Unload";
inline constexpr const char* kPluginInfoName = "Info";
// The platform's suffix for plugin libraries.
inline constexpr const char* kPluginSuffix = ".so";

}  // namespace tarvel
