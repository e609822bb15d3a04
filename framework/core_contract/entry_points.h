// The C entry points that cross library boundaries, as function pointer
// types for the side that looks them up by name.
//
// Extension library exports (called by the core engine):
//   KxExtensionProc(AThread, RequestInfo, ResponseInfo)
//     Handles one request, on the connection's thread, many threads at once.
//     Errors that the library does not turn into a status leave it as C++
//     exceptions (std::exception descendants); the caller must catch them.
//   SetMaxConnections(connections)
//     Sets the library's limit of module instances lent out at once
//     (0 or less: no limit).
//
// Core engine exports (called by the host):
//   InitTarvel(code) -> ready, StartTarvel(), StopTarvel(), DoneTarvel().
#pragma once

#include <cstdint>

namespace tarvel {

class TIdPeerThread;
class TIdHTTPRequestInfo;
class TIdHTTPResponseInfo;

using TKxExtensionProc = void (*)(TIdPeerThread*, TIdHTTPRequestInfo*, TIdHTTPResponseInfo*);
using TSetMaxConnections = void (*)(int32_t);

using TInitTarvel = bool (*)(int32_t);
using TStartTarvel = void (*)();
using TStopTarvel = void (*)();
using TDoneTarvel = void (*)();

}  // namespace tarvel
