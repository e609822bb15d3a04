/*
 * Takes the client's address and scheme from the headers of a trusted peer. FindClient has
 * ScanHeader gather the two headers, then ForwardedAddress splits the joined chain and walks it
 * from the right, the end nearest to this server, falling back to the peer's own address.
 */
#include "core/forwarded_client.h"

#include <arpa/inet.h>

#include <vector>

#include "rtl/text.h"

namespace tarvel {

namespace {

bool IsAddress(const std::string& Text) {
  unsigned char bytes[16];
  return inet_pton(AF_INET, Text.c_str(), bytes) == 1 || inet_pton(AF_INET6, Text.c_str(), bytes) == 1;
}

struct THeaderScan {
  std::string For;  // every X-Forwarded-For field, joined with commas
  std::string Proto;
};

MHD_Result ScanHeader(void* Scan, MHD_ValueKind, const char* Key, const char* Value) {
  auto* scan = static_cast<THeaderScan*>(Scan);
  if (!Value) return MHD_YES;
  if (SameText(Key, "X-Forwarded-For")) {
    if (!scan->For.empty()) scan->For += ',';
    scan->For += Value;
  } else if (SameText(Key, "X-Forwarded-Proto") && scan->Proto.empty()) {
    scan->Proto = Value;
  }
  return MHD_YES;
}

std::vector<std::string> ChainEntries(const std::string& Chain) {
  std::vector<std::string> entries;
  size_t start = 0;
  // Blank entries are dropped: "a,,b," gives a and b, and an empty chain gives none. The last
  // piece sets start past the end, which ends the loop.
  while (start <= Chain.size()) {
    size_t comma = Chain.find(',', start);
    if (comma == std::string::npos) comma = Chain.size();
    std::string entry = Trim(Chain.substr(start, comma - start));
    if (!entry.empty()) entries.push_back(entry);
    start = comma + 1;
  }
  return entries;
}

}  // namespace

std::string ForwardedAddress(const std::string& Chain, const std::string& Peer, const TAddressList& TrustedProxies) {
  std::vector<std::string> entries = ChainEntries(Chain);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (!IsAddress(*it)) return Peer;
    // With P and Q trusted, "A, B, P" gives B, and A is not even checked for being an address; "Q,
    // P" has no untrusted entry, so the leftmost, Q, is taken.
    if (!TrustedProxies.Allows(*it) || it + 1 == entries.rend()) return *it;
  }
  return Peer;
}

TForwardedClient FindClient(MHD_Connection* Connection, const std::string& Peer, const TAddressList& TrustedProxies) {
  if (TrustedProxies.Empty() || !TrustedProxies.Allows(Peer)) return {Peer};
  THeaderScan scan;
  MHD_get_connection_values(Connection, MHD_HEADER_KIND, ScanHeader, &scan);
  TForwardedClient client{ForwardedAddress(scan.For, Peer, TrustedProxies)};
  client.Forwarded = !scan.For.empty();
  client.Https = SameText(Trim(scan.Proto), "https");
  return client;
}

}  // namespace tarvel
