// Who the client is when the server sits behind a reverse proxy. From a
// peer in [Server] TrustedProxies, X-Forwarded-For names the client and
// X-Forwarded-Proto the scheme it used; from any other peer both headers
// are ignored, since any client can send them. The address taken is the
// rightmost one that is not itself a trusted proxy: the entries to its
// left were written by the client (or proxies nobody vouches for) and
// prove nothing.
#pragma once

#include <microhttpd.h>

#include <string>

#include "core/address_list.h"

namespace tarvel {

struct TForwardedClient {
  std::string Address;  // the client's address as numeric text
  bool Forwarded = false;  // a trusted proxy forwarded the request for Address
  bool Https = false;      // the proxy says the client spoke HTTPS to it
};

// Peer is the connection's own address.
TForwardedClient FindClient(MHD_Connection* Connection, const std::string& Peer, const TAddressList& TrustedProxies);
// The client address that a chain of X-Forwarded-For values ("a, b", in
// the order the fields arrived) gives for a request from a trusted Peer;
// Peer itself when the chain is empty or holds something that is not an
// address.
std::string ForwardedAddress(const std::string& Chain, const std::string& Peer, const TAddressList& TrustedProxies);

}  // namespace tarvel
