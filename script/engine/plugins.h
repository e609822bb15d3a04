// The compiler's side of plugin unloading. While a text is being compiled
// its tree is not yet the engine's, so the compiler notes each call it
// makes of a plugin's function; {$UNLOAD} refuses to unload a plugin whose
// functions the text has called so far.
#pragma once

namespace tarvel {

class TWebScript;
class TFunction;

// Called for every call node the compiler makes; f may be null.
void NotePluginCall(TWebScript& engine, const TFunction* f);

}  // namespace tarvel
