// The text that the INCLUDE tag inserts for a file.
#pragma once

#include <string>

namespace tarvel {

// The text of the file Name (relative names are taken from the process's
// current folder), ending at its first NUL, with every line - split at CR,
// LF or CR LF - followed by CR LF. Empty when Name is not an existing
// regular file; raises EFOpenError "Cannot open file <Name>" when it is one
// that cannot be read.
std::string IncludeFileText(const std::string& Name);

}  // namespace tarvel
