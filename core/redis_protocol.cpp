#include "core/redis_protocol.h"

#include <hiredis.h>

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

}  // namespace

std::string FormatRedisBatch(const std::vector<TRedisCommand>& Commands) {
  std::string wire;
  std::vector<const char*> words;
  std::vector<size_t> sizes;
  for (const TRedisCommand& command : Commands) {
    words.clear();
    sizes.clear();
    for (const std::string& word : command) {
      words.push_back(word.data());
      sizes.push_back(word.size());
    }
    char* formatted = nullptr;
    int size = redisFormatCommandArgv(&formatted, static_cast<int>(words.size()), words.data(), sizes.data());
    if (size < 0) throw std::bad_alloc();
    wire.append(formatted, static_cast<size_t>(size));
    redisFreeCommand(formatted);
  }
  return wire;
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
