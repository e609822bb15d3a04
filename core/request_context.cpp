/*
 * Frees a request's body parser along with its context, and copies the peer address and header
 * values the HTTP library holds into strings the caller owns.
 */
#include "core/request_context.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "core/response_sender.h"

namespace tarvel {

TRequestContext::TRequestContext(std::string Uri) : RawURI(std::move(Uri)) {}

TRequestContext::~TRequestContext() {
  if (Post) MHD_destroy_post_processor(Post);
}

std::string RemoteAddress(MHD_Connection* Connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(Connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (!info || !info->client_addr) return {};
  // Sized for the longest IPv6 text, so IPv4 fits too; it starts empty, so a family other than
  // these two gives empty text.
  char text[INET6_ADDRSTRLEN] = "";
  const sockaddr* address = info->client_addr;
  if (address->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  else if (address->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  return text;
}

std::string HeaderValue(MHD_Connection* Connection, const char* Name) {
  const char* value = MHD_lookup_connection_value(Connection, MHD_HEADER_KIND, Name);
  // Constructing a std::string from null is undefined, hence the test; a header sent with no value
  // looks the same as an absent one.
  return value ? value : "";
}

}  // namespace tarvel
