// The libraries every script host of this system attaches: the utility
// library as "UtilsLib" and the file library as "FilesLib".
#pragma once

#include "script/libs/files_lib.h"
#include "script/libs/utils_lib.h"

namespace tarvel {

struct TStandardLibs {
  TwsUtilsLib* UtilsLib;
  TwsFilesLib* FilesLib;
};

// Creates both libraries owned by owner (which frees them) and attaches
// them to engine. A dispatch module passes itself as owner; a host that
// keeps only an engine passes the engine.
TStandardLibs AttachStandardLibs(TComponent* owner, TWebScript& engine);

}  // namespace tarvel
