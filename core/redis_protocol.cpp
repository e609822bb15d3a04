#include "core/redis_protocol.h"

#include <hiredis.h>

#include <charconv>
#include <memory>
#include <new>
#include <utility>

namespace tarvel {

namespace {

// hiredis builds each reply through these functions, straight into our
// form, instead of a reply tree of its own that would be copied and freed:
// a child goes into the slot its array made for it. hiredis frees only
// whole replies (the outermost), and takes a null object for want of
// memory, as nothing may be thrown through it.
TRedisReply* Placed(const redisReadTask* Task, TRedisReply&& Reply) {
  if (Task->parent) {
    TRedisReply& slot = static_cast<TRedisReply*>(Task->parent->obj)->Elements[static_cast<size_t>(Task->idx)];
    slot = std::move(Reply);
    return &slot;
  }
  return new TRedisReply(std::move(Reply));
}

template <class F>
void* Built(F&& Build) noexcept {
  try {
    return Build();
  } catch (...) {
    return nullptr;
  }
}

void* CreateString(const redisReadTask* Task, char* Text, size_t Size) {
  return Built([&] {
    TRedisReply reply;
    switch (Task->type) {
      case REDIS_REPLY_STATUS: reply.Kind = TRedisReply::Status; break;
      case REDIS_REPLY_ERROR: reply.Kind = TRedisReply::Error; break;
      case REDIS_REPLY_STRING: reply.Kind = TRedisReply::String; break;
      default: return Placed(Task, std::move(reply));  // a kind this client never asks for
    }
    reply.Text.assign(Text, Size);
    return Placed(Task, std::move(reply));
  });
}

// hiredis 1 counts elements in a size_t, earlier versions in an int.
template <class N>
void* CreateArray(const redisReadTask* Task, N Count) {
  return Built([&] {
    TRedisReply reply;
    reply.Kind = TRedisReply::Array;
    reply.Elements.resize(static_cast<size_t>(Count));
    return Placed(Task, std::move(reply));
  });
}

// CreateArray for the element count the installed hiredis uses.
template <class N>
constexpr auto ArrayCreator(void* (*)(const redisReadTask*, N)) {
  return &CreateArray<N>;
}

void* CreateInteger(const redisReadTask* Task, long long Number) {
  return Built([&] {
    TRedisReply reply;
    reply.Kind = TRedisReply::Integer;
    reply.Number = Number;
    return Placed(Task, std::move(reply));
  });
}

void* CreateNil(const redisReadTask* Task) {
  return Built([&] { return Placed(Task, TRedisReply()); });
}

void FreeReply(void* Reply) { delete static_cast<TRedisReply*>(Reply); }

redisReplyObjectFunctions* ReplyFunctions() {
  static redisReplyObjectFunctions functions = [] {
    redisReplyObjectFunctions f{};
    f.createString = CreateString;
    f.createArray = ArrayCreator(f.createArray);
    f.createInteger = CreateInteger;
    f.createNil = CreateNil;
    f.freeObject = FreeReply;
    return f;
  }();
  return &functions;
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
  char* end = text + 1;
  if (Number < 10)  // most: word counts and short words
    *end++ = static_cast<char>('0' + Number);
  else
    end = std::to_chars(end, text + sizeof text - 2, Number).ptr;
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

TRedisReplyReader::TRedisReplyReader() : FReader(redisReaderCreateWithFunctions(ReplyFunctions())) {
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
  std::unique_ptr<TRedisReply> reply(static_cast<TRedisReply*>(raw));
  return std::move(*reply);
}

}  // namespace tarvel
