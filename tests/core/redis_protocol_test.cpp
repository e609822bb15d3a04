// The wire form of command batches, against hiredis's own formatter.
#include <gtest/gtest.h>
#include <hiredis.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/redis_protocol.h"

namespace tarvel::testing {
namespace {

// Formats one command with hiredis, which takes pointers and sizes in two parallel arrays. The
// pointers lead into Command's own strings, and the explicit sizes let a word be empty or hold NUL
// bytes.
std::string HiredisForm(const TRedisCommand& Command) {
  std::vector<const char*> words;
  std::vector<size_t> sizes;
  for (const std::string& word : Command) {
    words.push_back(word.data());
    sizes.push_back(word.size());
  }
  char* formatted = nullptr;
  const int size = redisFormatCommandArgv(&formatted, static_cast<int>(words.size()), words.data(), sizes.data());
  // The buffer was allocated by hiredis, so it is copied by length before redisFreeCommand
  // releases it.
  std::string wire(formatted, static_cast<size_t>(size));
  redisFreeCommand(formatted);
  return wire;
}

TEST(RedisProtocol, BatchesAreWrittenAsHiredisWritesEachCommand) {
  // Words that are easy to write wrongly: an empty one (sent as $0), one of 12 bytes with a NUL
  // and a line break inside, and one whose length takes six digits.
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
  // Command(6) announces six words before they come: HSET, the key, visits, 12, empty and the
  // empty word added on the next line. With MULTI and GET that makes the count of 3.
  byWords.Add({"MULTI"}).Command(6).Word("HSET").Word("tarvel:session:0123").Word("visits").Word("12").Word("empty");
  byWords.Word("").Add({"GET", "a"});
  EXPECT_EQ(byWords.Wire(), HiredisForm(batch[0]) + HiredisForm(batch[1]) + "*2\r\n$3\r\nGET\r\n$1\r\na\r\n");
  EXPECT_EQ(byWords.Count(), 3u);
  EXPECT_TRUE(TRedisBatch().Empty());
}

// Replies of every kind, nested, and split anywhere between reads.
TEST(RedisProtocol, RepliesAreReadWholeWhereverTheBytesBreak) {
  static const char raw[] =
      "+OK\r\n"
      "-ERR wrong\r\n"
      ":-42\r\n"
      "$-1\r\n"
      "$7\r\na\r\nb\0c!\r\n"
      "*0\r\n"
      "*-1\r\n"
      "*3\r\n*2\r\n$1\r\nk\r\n$-1\r\n:7\r\n+QUEUED\r\n";
  const std::string bytes(raw, sizeof raw - 1);  // with the NUL inside
  // Whole, byte by byte and in fives, so that breaks fall inside lengths, line ends and strings.
  // Next is called until it gives nothing, since one Feed can complete several replies: all 8 when
  // fed whole.
  for (size_t piece : {bytes.size(), size_t{1}, size_t{5}}) {
    TRedisReplyReader reader;
    std::vector<TRedisReply> replies;
    bool broken = false;
    for (size_t at = 0; at < bytes.size() && !broken; at += piece) {
      ASSERT_TRUE(reader.Feed(bytes.data() + at, std::min(piece, bytes.size() - at)));
      while (std::optional<TRedisReply> reply = reader.Next(broken)) replies.push_back(std::move(*reply));
    }
    ASSERT_FALSE(broken);
    ASSERT_EQ(replies.size(), 8u) << "pieces of " << piece;
    EXPECT_EQ(replies[0].Kind, TRedisReply::Status);
    EXPECT_EQ(replies[0].Text, "OK");
    EXPECT_EQ(replies[1].Kind, TRedisReply::Error);
    EXPECT_EQ(replies[1].Text, "ERR wrong");
    EXPECT_EQ(replies[2].Kind, TRedisReply::Integer);
    EXPECT_EQ(replies[2].Number, -42);
    EXPECT_EQ(replies[3].Kind, TRedisReply::Nil);
    EXPECT_EQ(replies[4].Kind, TRedisReply::String);
    EXPECT_EQ(replies[4].Text, std::string("a\r\nb\0c!", 7));
    EXPECT_EQ(replies[5].Kind, TRedisReply::Array);
    EXPECT_TRUE(replies[5].Elements.empty());
    // The null array *-1 reads as Nil, unlike *0, which is an array without elements.
    EXPECT_EQ(replies[6].Kind, TRedisReply::Nil);
    const TRedisReply& nested = replies[7];
    ASSERT_EQ(nested.Kind, TRedisReply::Array);
    ASSERT_EQ(nested.Elements.size(), 3u);
    ASSERT_EQ(nested.Elements[0].Elements.size(), 2u);
    EXPECT_EQ(nested.Elements[0].Elements[0].Text, "k");
    EXPECT_EQ(nested.Elements[0].Elements[1].Kind, TRedisReply::Nil);
    EXPECT_EQ(nested.Elements[1].Number, 7);
    EXPECT_EQ(nested.Elements[2].Text, "QUEUED");
  }
}

TEST(RedisProtocol, BytesThatAreNoReplyBreakTheReader) {
  TRedisReplyReader reader;
  bool broken = false;
  // The first element is a good integer, but ? starts no reply. Next must give nothing, not a
  // half-filled array, and set broken, which tells this case from one that merely needs more
  // bytes.
  const std::string bytes = "*2\r\n:1\r\n?what\r\n";
  ASSERT_TRUE(reader.Feed(bytes.data(), bytes.size()));
  EXPECT_FALSE(reader.Next(broken).has_value());
  EXPECT_TRUE(broken);
}

}  // namespace
}  // namespace tarvel::testing
