// A list of client addresses and networks ("127.0.0.1, 10.0.0.0/8, ::1"),
// asked whether a peer's address is in it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvel {

class TAddressList {
public:
  // Items separated by commas or blanks. Raises Exception naming the first
  // item that is neither an address nor an address with "/bits".
  static TAddressList Parse(const std::string& Text);

  bool Empty() const { return FNetworks.empty(); }
  // Address as the peer's numeric text; false for anything unparsable.
  bool Allows(const std::string& Address) const;

private:
  struct TNetwork {
    std::array<uint8_t, 16> Bytes{};  // IPv4 addresses as IPv4-mapped IPv6
    int Bits = 128;
  };
  static bool ToBytes(const std::string& Address, std::array<uint8_t, 16>& Bytes, bool& IsV4);

  std::vector<TNetwork> FNetworks;
};

}  // namespace tarvel
