// The seam between the engine object and the compiler. TWebScript::Compile
// does the engine's part (state, messages, data items, plugins); the
// compiler reads Text into a tree.
#pragma once

#include <memory>

#include "script/engine/expr.h"

namespace tarvel {

class TWebScript;

// Reads the engine's Text (with its ModuleName, Msgs and Mode) and returns
// the root node, a call of "SCRIPT" holding the program's statements.
// Errors after which compiling goes on are recorded in Msgs; a stop error
// raises EScriptError after recording its message. Sets and clears the
// engine's CurrentTokenizer.
std::unique_ptr<TFuncExpr> CompileProgram(TWebScript& engine);

}  // namespace tarvel
