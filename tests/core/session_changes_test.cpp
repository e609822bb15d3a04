// What a request changed in its session, and how the Redis store's
// settings are read: the parts of shared sessions that need no server.
#include <gtest/gtest.h>

#include "core/redis_endpoint.h"
#include "core/session_changes.h"

namespace tarvel {
namespace {

TStringList Lines(const std::string& Text) {
  TStringList list;
  list.SetText(Text);
  return list;
}

std::string Render(const std::vector<TSessionChange>& Changes) {
  std::string text;
  for (const TSessionChange& change : Changes) text += change.Key + (change.Value ? "=" + *change.Value : " gone") + ";";
  return text;
}

TEST(core_SessionChanges, OnlyVariablesWhoseValueDiffersAreWrittenBack) {
  struct {
    const char* Before;
    const char* After;
    const char* Changes;
  } cases[] = {
      {"", "", ""},
      {"a=1\nb=2\n", "a=1\nb=2\n", ""},
      {"a=1\n", "a=1\nb=2\n", "b=2;"},
      {"a=1\nb=2\n", "b=3\n", "b=3;a gone;"},
      {"Count=1\n", "count=1\n", ""},                // names are found without regard to case
      {"a=1\n", "A=2\n", "a=2;"},                    // and stored in lower case
      {"a=1\n", "a=\n", "a gone;"},                  // empty is absent
      {"a=1\n", "a=2\na=3\n", "a=2;"},               // the first line of a name counts
      {"", "x=a=b\n", "x=a=b;"},                     // a value may hold "="
      {"=v\n", "", " gone;"},                        // even an empty name is a variable
  };
  for (const auto& c : cases)
    EXPECT_EQ(Render(SessionChanges(Lines(c.Before), Lines(c.After))), c.Changes) << c.Before << " -> " << c.After;
}

TEST(core_RedisEndpoint, AddressesAndSocketsAreReadAsWritten) {
  struct {
    const char* Text;
    const char* Read;  // the endpoint written back, or the error
  } cases[] = {
      {"127.0.0.1:6380", "127.0.0.1:6380"},
      {"localhost", "localhost:6379"},
      {"[::1]:7000", "[::1]:7000"},
      {"unix:/run/redis/redis.sock", "unix:/run/redis/redis.sock"},
      {"unix:redis.sock", "a socket is named by its absolute path, as in unix:/run/redis/redis.sock"},
      {"host:0", "the port is a number from 1 to 65535"},
      {"host:port", "the port is a number from 1 to 65535"},
      {":6379", "no host given"},
      {"[::1", "an IPv6 address needs its closing \"]\""},
  };
  for (const auto& c : cases) {
    std::string read;
    try {
      read = ParseRedisEndpoint(c.Text).Text();
    } catch (const Exception& e) {
      read = e.what();
    }
    EXPECT_EQ(read, c.Read) << c.Text;
  }
}

}  // namespace
}  // namespace tarvel
