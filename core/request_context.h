// What the engine keeps for one request while the HTTP library works on
// it: created when the request line arrives, freed when the request is
// complete. Used by the I/O thread that serves the connection, and by a
// worker while the connection is suspended for it.
#pragma once

#include <microhttpd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/connection_watchdog.h"
#include "rtl/strings.h"

namespace tarvel {

struct TOutgoing;

// The engine's object for the connection being served, handed to the
// extensions as AThread; they pass it on and never look into it.
class TIdPeerThread {
public:
  MHD_Connection* Connection = nullptr;
};

struct TRequestContext {
  explicit TRequestContext(std::string Uri);
  ~TRequestContext();
  TRequestContext(const TRequestContext&) = delete;
  TRequestContext& operator=(const TRequestContext&) = delete;

  std::string RawURI;       // the request-target exactly as sent
  std::string Method;
  std::string Version;
  TConnectionWatchdog::TEntry* Watch = nullptr;  // the connection's entry; not owned
  std::string Peer;         // the connection's own address
  std::string ClientIP;     // the client's: Peer, or the address a trusted proxy forwarded
  bool ForwardedTls = false;     // a trusted proxy took the request over HTTPS
  bool ForwardCounted = false;   // counted among ClientIP's forwarded requests in progress
  std::unique_ptr<TOutgoing> Ready;  // the answer a worker made, sent once the connection resumes

  bool Started = false;     // the header has been seen by the handler
  bool Counted = false;     // counted among the requests in flight
  bool Answered = false;    // a response has been queued
  int Refused = 0;          // status that answers the request without serving it

  // The url-encoded body, parsed as it arrives.
  MHD_PostProcessor* Post = nullptr;  // owned
  uint64_t BodyBytes = 0;
  TStringList BodyParams;
};

// The client's address as text ("127.0.0.1", "::1").
std::string RemoteAddress(MHD_Connection* Connection);
// A request header's value; empty text when absent.
std::string HeaderValue(MHD_Connection* Connection, const char* Name);

}  // namespace tarvel
