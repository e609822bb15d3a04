#include "script/engine/script_errors.h"

namespace tarvel {

// Out-of-line destructors anchor the type information in libwebscript, so a
// catch in a plugin or an extension matches a throw in the engine.
EScriptError::~EScriptError() = default;
ERTE::~ERTE() = default;

}  // namespace tarvel
