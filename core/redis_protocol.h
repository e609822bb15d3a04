// The Redis wire format, apart from any socket: batches of commands
// written out as one buffer, and replies read back from whatever bytes
// have arrived so far.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// Commands one after the other in Redis's request form, as sent in a
// single write. Built word by word, so a batch made for each request
// needs no list of strings first.
class TRedisBatch {
public:
  TRedisBatch() = default;
  // Implicit, so that {{"GET", key}, ...} or a list of commands makes one.
  TRedisBatch(const std::vector<TRedisCommand>& Commands);
  TRedisBatch(std::initializer_list<TRedisCommand> Commands) : TRedisBatch(std::vector<TRedisCommand>(Commands)) {}
  // Adds a command of these words.
  TRedisBatch& Add(std::initializer_list<std::string_view> Words);
  // Adds a command of Words words, each given next with Word.
  TRedisBatch& Command(size_t Words);
  TRedisBatch& Word(std::string_view Text);

  const std::string& Wire() const { return FWire; }
  size_t Count() const { return FCount; }  // commands
  bool Empty() const { return FCount == 0; }

private:
  void Head(char Kind, size_t Number);

  std::string FWire;
  size_t FCount = 0;
};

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
