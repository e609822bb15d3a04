// Whether the system was started in its reduced "safe" mode, where a server
// should not run. Linux has no such boot mode that a program can ask for, so
// the answer here is always no; the host keeps the check so that a platform
// that has one only needs to fill this in.
#pragma once

namespace tarvel {

inline bool SafeModeBoot() { return false; }

}  // namespace tarvel
