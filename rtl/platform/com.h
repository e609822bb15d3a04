// The component object runtime some platforms need initialised on a library's
// loading thread. Nothing to do on POSIX systems; the call sites stay so that
// another platform can fill these in.
#pragma once

namespace tarvel {

inline void ComInitializeMultithreaded() {}
inline void ComUninitialize() {}

}  // namespace tarvel
