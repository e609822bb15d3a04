// The wire form of command batches, against hiredis's own formatter.
#include <gtest/gtest.h>
#include <hiredis.h>

#include <string>
#include <vector>

#include "core/redis_protocol.h"

namespace tarvel::testing {
namespace {

std::string HiredisForm(const TRedisCommand& Command) {
  std::vector<const char*> words;
  std::vector<size_t> sizes;
  for (const std::string& word : Command) {
    words.push_back(word.data());
    sizes.push_back(word.size());
  }
  char* formatted = nullptr;
  const int size = redisFormatCommandArgv(&formatted, static_cast<int>(words.size()), words.data(), sizes.data());
  std::string wire(formatted, static_cast<size_t>(size));
  redisFreeCommand(formatted);
  return wire;
}

TEST(RedisProtocol, BatchesAreWrittenAsHiredisWritesEachCommand) {
  const std::vector<TRedisCommand> batch = {
      {"MULTI"},
      {"HSET", "tarvel:session:0123", "visits", "12", "empty", ""},
      {"HSET", "k", std::string("nul\0in\r\nside", 12), std::string(100000, 'x')},
      {"PEXPIRE", "tarvel:session:0123", "1200000"},
      {"EXEC"},
  };
  std::string expected;
  for (const TRedisCommand& command : batch) expected += HiredisForm(command);
  const TRedisBatch written(batch);
  EXPECT_EQ(written.Wire(), expected);
  EXPECT_EQ(written.Count(), batch.size());
  TRedisBatch byWords;
  byWords.Add({"MULTI"}).Command(6).Word("HSET").Word("tarvel:session:0123").Word("visits").Word("12").Word("empty");
  byWords.Word("").Add({"GET", "a"});
  EXPECT_EQ(byWords.Wire(), HiredisForm(batch[0]) + HiredisForm(batch[1]) + "*2\r\n$3\r\nGET\r\n$1\r\na\r\n");
  EXPECT_EQ(byWords.Count(), 3u);
  EXPECT_TRUE(TRedisBatch().Empty());
}

}  // namespace
}  // namespace tarvel::testing
