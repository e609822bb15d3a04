#include "core/redis_connection.h"

#include <hiredis.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>

#include <charconv>

namespace tarvel {

namespace {

timeval ToTimeval(std::chrono::milliseconds Span) {
  return {static_cast<time_t>(Span.count() / 1000), static_cast<suseconds_t>(Span.count() % 1000 * 1000)};
}

// hiredis writes with write(2), so a Redis that went away would raise
// SIGPIPE and end the whole server. The signal is held blocked on this
// thread while a batch is exchanged, and one raised meanwhile is taken off
// before the old mask returns; the failure then shows as EPIPE.
class TSigpipeHeld {
public:
  TSigpipeHeld() {
    sigemptyset(&FPipe);
    sigaddset(&FPipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    FWasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &FPipe, &FOld);
  }
  ~TSigpipeHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (!FWasPending && sigismember(&pending, SIGPIPE) == 1) {
      timespec none{};
      sigtimedwait(&FPipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
  }
  TSigpipeHeld(const TSigpipeHeld&) = delete;
  TSigpipeHeld& operator=(const TSigpipeHeld&) = delete;

private:
  sigset_t FPipe, FOld;
  bool FWasPending = false;
};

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

std::string TRedisEndpoint::Text() const {
  if (!SocketPath.empty()) return "unix:" + SocketPath;
  bool v6 = Host.find(':') != std::string::npos;
  return (v6 ? "[" + Host + "]" : Host) + ":" + std::to_string(Port);
}

TRedisEndpoint ParseRedisEndpoint(std::string_view Text) {
  TRedisEndpoint endpoint;
  if (Text.substr(0, 5) == "unix:") {
    endpoint.SocketPath = std::string(Text.substr(5));
    if (endpoint.SocketPath.empty() || endpoint.SocketPath[0] != '/')
      throw Exception("a socket is named by its absolute path, as in unix:/run/redis/redis.sock");
    return endpoint;
  }
  std::string_view host = Text, port;
  if (!Text.empty() && Text[0] == '[') {
    size_t close = Text.find(']');
    if (close == std::string_view::npos) throw Exception("an IPv6 address needs its closing \"]\"");
    host = Text.substr(1, close - 1);
    std::string_view rest = Text.substr(close + 1);
    if (!rest.empty() && rest[0] != ':') throw Exception("a port follows \":\"");
    port = rest.empty() ? rest : rest.substr(1);
  } else if (size_t colon = Text.rfind(':'); colon != std::string_view::npos) {
    host = Text.substr(0, colon);
    port = Text.substr(colon + 1);
  }
  if (host.empty()) throw Exception("no host given");
  endpoint.Host = std::string(host);
  if (port.empty()) return endpoint;
  auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), endpoint.Port);
  if (error != std::errc() || end != port.data() + port.size() || endpoint.Port < 1 || endpoint.Port > 65535)
    throw Exception("the port is a number from 1 to 65535");
  return endpoint;
}

TRedisConnection::TRedisConnection(const TRedisSettings& Settings) {
  const TRedisEndpoint& at = Settings.Endpoint;
  timeval timeout = ToTimeval(Settings.Timeout);
  FContext = at.SocketPath.empty() ? redisConnectWithTimeout(at.Host.c_str(), at.Port, timeout)
                                   : redisConnectUnixWithTimeout(at.SocketPath.c_str(), timeout);
  if (!FContext) throw ERedisError("out of memory for a connection");
  if (FContext->err) Fail("connecting");
  if (redisSetTimeout(FContext, timeout) != REDIS_OK) Fail("setting the timeout");
  if (Settings.Password.empty()) return;
  TRedisReply reply = Exchange({{"AUTH", Settings.Password}})[0];
  if (reply.Kind == TRedisReply::Error) {
    redisFree(FContext);
    throw ERedisError("authentication refused: " + reply.Text);
  }
}

TRedisConnection::~TRedisConnection() {
  if (FContext) redisFree(FContext);
}

void TRedisConnection::Fail(std::string_view Doing) {
  std::string why = std::string(Doing) + ": " + (*FContext->errstr ? FContext->errstr : "connection failed");
  redisFree(FContext);
  FContext = nullptr;
  throw ERedisError(why);
}

std::vector<TRedisReply> TRedisConnection::Exchange(const std::vector<TRedisCommand>& Commands) {
  std::vector<const TRedisCommand*> each;
  for (const TRedisCommand& command : Commands) each.push_back(&command);
  return Exchange(each);
}

std::vector<TRedisReply> TRedisConnection::Exchange(const std::vector<const TRedisCommand*>& Commands) {
  if (!FContext) throw ERedisError("the connection failed before");
  TSigpipeHeld held;
  std::vector<const char*> words;
  std::vector<size_t> sizes;
  for (const TRedisCommand* command : Commands) {
    words.clear();
    sizes.clear();
    for (const std::string& word : *command) {
      words.push_back(word.data());
      sizes.push_back(word.size());
    }
    if (redisAppendCommandArgv(FContext, static_cast<int>(words.size()), words.data(), sizes.data()) != REDIS_OK)
      Fail("sending");
  }
  std::vector<TRedisReply> replies;
  for (size_t i = 0; i < Commands.size(); ++i) {
    void* raw = nullptr;
    if (redisGetReply(FContext, &raw) != REDIS_OK || !raw) Fail("waiting for the reply");
    replies.push_back(Convert(*static_cast<redisReply*>(raw)));
    freeReplyObject(raw);
  }
  return replies;
}

}  // namespace tarvel
