/*
 * Turns configured addresses and networks into 16-byte prefixes and tests peers against them.
 * Parse and Allows both convert text through ToBytes, which gives IPv4 the mapped form
 * ::ffff:a.b.c.d, so one prefix comparison serves both families. An empty list allows nobody.
 */
#include "core/address_list.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

#include "rtl/exception.h"
#include "rtl/strings.h"

namespace tarvel {

bool TAddressList::ToBytes(const std::string& Address, std::array<uint8_t, 16>& Bytes, bool& IsV4) {
  in_addr v4{};
  IsV4 = inet_pton(AF_INET, Address.c_str(), &v4) == 1;
  if (IsV4) {
    Bytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    std::memcpy(Bytes.data() + 12, &v4, 4);
    return true;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, Address.c_str(), &v6) != 1) return false;
  std::memcpy(Bytes.data(), &v6, 16);
  return true;
}

TAddressList TAddressList::Parse(const std::string& Text) {
  TStringList items;
  items.SetCommaText(Text);
  TAddressList list;
  for (int i = 0; i < items.Count(); ++i) {
    const std::string& item = items[i];
    if (item.empty()) continue;
    std::string::size_type slash = item.find('/');
    TNetwork network;
    bool isV4 = false;
    bool good = ToBytes(item.substr(0, slash), network.Bytes, isV4);
    if (good && slash != std::string::npos) {
      const char* first = item.data() + slash + 1;
      const char* last = item.data() + item.size();
      auto [end, error] = std::from_chars(first, last, network.Bits);
      int limit = isV4 ? 32 : 128;
      good = first != last && error == std::errc() && end == last && network.Bits >= 0 && network.Bits <= limit;
      // An IPv4 prefix moves behind the 96 fixed bits of the mapped form, so /8 becomes 104.
      // Without a slash Bits stays 128, one exact address.
      if (isV4) network.Bits += 96;
    }
    if (!good) throw Exception("\"" + item + "\" is not an address or network");
    list.FNetworks.push_back(network);
  }
  return list;
}

bool TAddressList::Allows(const std::string& Address) const {
  std::array<uint8_t, 16> peer{};
  bool isV4 = false;
  if (!ToBytes(Address, peer, isV4)) return false;
  for (const TNetwork& network : FNetworks) {
    int whole = network.Bits / 8, rest = network.Bits % 8;
    if (std::memcmp(peer.data(), network.Bytes.data(), whole) != 0) continue;
    uint8_t mask = static_cast<uint8_t>(0xFF00 >> rest);
    if (rest == 0 || (peer[whole] & mask) == (network.Bytes[whole] & mask)) return true;
  }
  return false;
}

}  // namespace tarvel
