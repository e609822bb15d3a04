// The plugin functions: the engine's plugin operations at run time, so
// that their failures become run-time messages.
#include "script/engine/builtins.h"
#include "script/engine/web_script.h"

namespace tarvel {

void TLoadPluginFunc::Eval(int, const TArgList& args, TValue&) { Engine->LoadPlugin(TextArg(args, 0)); }

void TUnloadPluginFunc::Eval(int, const TArgList& args, TValue&) { Engine->UnloadPlugin(TextArg(args, 0)); }

void TGetPluginInfoFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(Engine->GetPluginInfo(TextArg(args, 0), TextArg(args, 1)));
}

void TGetLoadedPluginFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(Engine->LoadedPluginAt(IntegerArg(args, 0)));
}

}  // namespace tarvel
