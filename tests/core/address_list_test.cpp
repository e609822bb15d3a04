/*
 * Checks that an address list parsed from text admits the right peers, and that parsing throws on
 * entries that are no address or network.
 */
#include <gtest/gtest.h>

#include "core/address_list.h"
#include "rtl/exception.h"

namespace tarvel {
namespace {

TEST(core_AddressList, MatchesAddressesAndNetworksBitByBit) {
  TAddressList list = TAddressList::Parse("127.0.0.1, 10.1.0.0/16 192.168.1.128/25,::1, fd00::/8");
  struct {
    const char* Peer;
    bool Allowed;
  } cases[] = {
      {"127.0.0.1", true},      {"127.0.0.2", false},     {"10.1.255.7", true},   {"10.2.0.1", false},
      {"192.168.1.128", true},  {"192.168.1.255", true},  {"192.168.1.127", false}, {"::1", true},
      {"::2", false},           {"fd12::5", true},        {"fe00::1", false},     {"::ffff:127.0.0.1", true},
      {"not an address", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(list.Allows(c.Peer), c.Allowed) << c.Peer;
  EXPECT_TRUE(TAddressList::Parse("0.0.0.0/0").Allows("203.0.113.9"));
  EXPECT_FALSE(TAddressList::Parse("0.0.0.0/0").Allows("2001:db8::1")) << "an IPv4 network holds no IPv6 peer";
}

TEST(core_AddressList, RefusesWhatIsNoAddress) {
  for (const char* text : {"localhost", "10.0.0.0/33", "::/129", "10.0.0.0/", "10.0.0.0/8x", "1.2.3"})
    EXPECT_THROW(TAddressList::Parse(text), Exception) << text;
  // Separators alone give an empty list, not an error.
  EXPECT_TRUE(TAddressList::Parse(" , ").Empty());
}

}  // namespace
}  // namespace tarvel
