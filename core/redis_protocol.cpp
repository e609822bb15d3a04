#include "core/redis_protocol.h"

#include <hiredis.h>

#include <charconv>
#include <new>

namespace tarvel {

namespace {

TRedisReply Convert(const redisReply& Reply) {
  TRedisReply out;
  switch (Reply.type) {
    case REDIS_REPLY_STATUS:
      out.Kind = TRedisReply::Status;
      break;
    case REDIS_REPLY_ERROR:
      out.Kind = TRedisReply::Error;
      break;
    case REDIS_REPLY_INTEGER:
      out.Kind = TRedisReply::Integer;
      out.Number = Reply.integer;
      return out;
    case REDIS_REPLY_STRING:
      out.Kind = TRedisReply::String;
      break;
    case REDIS_REPLY_ARRAY:
      out.Kind = TRedisReply::Array;
      for (size_t i = 0; i < Reply.elements; ++i) out.Elements.push_back(Convert(*Reply.element[i]));
      return out;
    default:
      return out;
  }
  out.Text.assign(Reply.str, Reply.len);
  return out;
}

// Room for a session's load or write-back at once.
constexpr size_t kUsualSize = 256;

}  // namespace

// Written here rather than by hiredis's formatter, which runs printf for
// every word: that was a fifth of the work of a request with its session
// in Redis.
TRedisBatch::TRedisBatch(const std::vector<TRedisCommand>& Commands) {
  for (const TRedisCommand& command : Commands) {
    Command(command.size());
    for (const std::string& word : command) Word(word);
  }
}

TRedisBatch& TRedisBatch::Add(std::initializer_list<std::string_view> Words) {
  Command(Words.size());
  for (std::string_view word : Words) Word(word);
  return *this;
}

// "*<words>\r\n" before a command, "$<length>\r\n" before a word.
void TRedisBatch::Head(char Kind, size_t Number) {
  char text[24];
  text[0] = Kind;
  char* end = std::to_chars(text + 1, text + sizeof text - 2, Number).ptr;
  *end++ = '\r';
  *end++ = '\n';
  FWire.append(text, static_cast<size_t>(end - text));
}

TRedisBatch& TRedisBatch::Command(size_t Words) {
  if (FWire.empty()) FWire.reserve(kUsualSize);
  Head('*', Words);
  ++FCount;
  return *this;
}

TRedisBatch& TRedisBatch::Word(std::string_view Text) {
  Head('$', Text.size());
  FWire.append(Text).append("\r\n", 2);
  return *this;
}

TRedisReplyReader::TRedisReplyReader() : FReader(redisReaderCreate()) {
  if (!FReader) throw std::bad_alloc();
}

TRedisReplyReader::~TRedisReplyReader() { redisReaderFree(FReader); }

bool TRedisReplyReader::Feed(const char* Bytes, size_t Size) {
  return redisReaderFeed(FReader, Bytes, Size) == REDIS_OK;
}

std::optional<TRedisReply> TRedisReplyReader::Next(bool& Broken) {
  void* raw = nullptr;
  Broken = redisReaderGetReply(FReader, &raw) != REDIS_OK;
  if (Broken || !raw) return std::nullopt;
  TRedisReply reply = Convert(*static_cast<redisReply*>(raw));
  freeReplyObject(raw);
  return reply;
}

}  // namespace tarvel
