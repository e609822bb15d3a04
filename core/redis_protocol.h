// The Redis wire format, apart from any socket: batches of commands
// written out as one buffer, and replies read back from whatever bytes
// have arrived so far.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct redisReader;

namespace tarvel {

struct TRedisReply {
  enum TKind { Nil, Status, Error, Integer, String, Array };
  TKind Kind = Nil;
  std::string Text;  // Status, Error and String
  long long Number = 0;
  std::vector<TRedisReply> Elements;  // Array
};

using TRedisCommand = std::vector<std::string>;

// The commands one after the other, as sent in a single write.
std::string FormatRedisBatch(const std::vector<TRedisCommand>& Commands);

class TRedisReplyReader {
public:
  TRedisReplyReader();
  ~TRedisReplyReader();
  TRedisReplyReader(const TRedisReplyReader&) = delete;
  TRedisReplyReader& operator=(const TRedisReplyReader&) = delete;

  // False when the bytes break the protocol; the reader is useless then.
  bool Feed(const char* Bytes, size_t Size);
  // The next whole reply, if one has arrived; Broken is set when what
  // arrived is not a reply.
  std::optional<TRedisReply> Next(bool& Broken);

private:
  redisReader* FReader;  // owned
};

}  // namespace tarvel
