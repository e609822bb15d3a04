/*
 * Tells whether a connection uses TLS and builds the HTTPS address for one that does not. The host
 * comes from the client's header and the target from the request, so both are checked before they
 * are joined into a Location.
 */
#include "core/tls_redirect.h"

#include <algorithm>

namespace tarvel {

namespace {

// The Host header without its port, when it is a plain name or address; a
// client's header must not put anything else into our Location.
std::string HostName(const std::string& Host) {
  std::string name = Host;
  if (!name.empty() && name[0] == '[') {
    std::string::size_type close = name.find(']');
    if (close == std::string::npos) return "";
    // Keeps the brackets and drops the port: "[::1]:8080" gives "[::1]".
    name = name.substr(0, close + 1);
  } else {
    name = name.substr(0, name.find(':'));
  }
  bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '[' || c == ']' || c == ':';
  });
  return plain ? name : "";
}

// Refusing spaces and control characters keeps a CR or LF from ending the Location header early.
bool PrintableTarget(const std::string& Target) {
  return !Target.empty() && Target[0] == '/' &&
         std::all_of(Target.begin(), Target.end(), [](char c) { return c > ' ' && c != 0x7F; });
}

}  // namespace

bool ArrivedOverTls(MHD_Connection* Connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(Connection, MHD_CONNECTION_INFO_GNUTLS_SESSION);
  return info && info->tls_session;
}

TOutgoing HttpsRedirect(MHD_Connection* Connection, const TRequestContext& Context, const TSite& Site) {
  std::string host = HostName(HeaderValue(Connection, MHD_HTTP_HEADER_HOST));
  if (host.empty() || !PrintableTarget(Context.RawURI)) return StatusResponse(400);
  std::string port = Site.Config.TlsPort == 443 ? "" : ":" + std::to_string(Site.Config.TlsPort);
  return Redirect(301, "https://" + host + port + Context.RawURI);
}

}  // namespace tarvel
