#include "core/redis_connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "core/wake_flag.h"
#include "core/worker_pool.h"

namespace tarvel {

std::string RedisSystemError(std::string_view Doing) {
  return std::string(Doing) + ": " + std::system_category().message(errno);
}

namespace {

// Writes Wire whole on a blocking socket; why it could not, or nothing.
// MSG_NOSIGNAL: a server gone away must not end this process with SIGPIPE.
std::string SendAll(int Socket, const std::string& Wire) {
  size_t sent = 0;
  while (sent < Wire.size()) {
    ssize_t n = send(Socket, Wire.data() + sent, Wire.size() - sent, MSG_NOSIGNAL);
    if (n >= 0)
      sent += static_cast<size_t>(n);
    else if (errno != EINTR)
      return errno == EAGAIN || errno == EWOULDBLOCK ? std::string("sending: timed out") : RedisSystemError("sending");
  }
  return {};
}

// AUTH's reply, read before anything else uses the socket.
void Authenticate(int Socket, const TRedisSettings& Settings) {
  auto deadline = std::chrono::steady_clock::now() + Settings.Timeout;
  if (std::string why = SendAll(Socket, TRedisBatch().Add({"AUTH", Settings.Password}).Wire()); !why.empty())
    throw ERedisError(why);
  TRedisReplyReader reader;
  bool broken = false;
  char bytes[512];
  for (;;) {
    if (std::optional<TRedisReply> reply = reader.Next(broken)) {
      if (reply->Kind == TRedisReply::Error) throw ERedisError("authentication refused: " + reply->Text);
      return;
    }
    if (broken) throw ERedisError("reading: the server's answer is not a reply");
    ssize_t n = recv(Socket, bytes, sizeof bytes, 0);
    if (n > 0) {
      if (!reader.Feed(bytes, static_cast<size_t>(n))) throw ERedisError("reading: the server's answer is not a reply");
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    bool tick = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (tick && std::chrono::steady_clock::now() < deadline) continue;
    if (tick) throw ERedisError("no reply within the timeout");
    throw ERedisError(n == 0 ? std::string("the server closed the connection") : RedisSystemError("reading"));
  }
}

}  // namespace

int ConnectRedis(const TRedisSettings& Settings) {
  int socket = OpenRedisSocket(Settings);
  if (Settings.Password.empty()) return socket;
  try {
    Authenticate(socket, Settings);
  } catch (...) {
    close(socket);
    throw;
  }
  return socket;
}

std::shared_ptr<TRedisConnection> TRedisConnection::Open(const TRedisSettings& Settings) {
  int socket = ConnectRedis(Settings);
  try {
    return std::shared_ptr<TRedisConnection>(new TRedisConnection(socket));
  } catch (...) {
    close(socket);
    throw;
  }
}

TRedisConnection::TRedisConnection(int Socket) : FSocket(Socket), FReader([this] { Read(); }) {}

TRedisConnection::~TRedisConnection() {
  Fail("the connection was closed");
  FReader.join();
  close(FSocket);
}

bool TRedisConnection::Usable() {
  std::lock_guard<std::mutex> hold(FLock);
  return !FFailed;
}

std::vector<TRedisReply> TRedisConnection::Exchange(const std::string& Wire, size_t Count,
                                                    TClock::time_point Deadline) {
  // Posted once, after the outcome is in place; shared, since the reader
  // may still post it after this thread has gone on.
  struct TOutcome {
    std::vector<TRedisReply> Replies;
    bool Failed = false;
    std::string Why;
    TWakeFlag Done;
  };
  auto outcome = std::make_shared<TOutcome>();
  Start(Wire, Count, Deadline, [outcome](std::vector<TRedisReply>* Replies, const std::string& Why) {
    if (Replies)
      outcome->Replies = std::move(*Replies);
    else
      outcome->Failed = true, outcome->Why = Why;
    outcome->Done.Post();
  });
  {
    // Waiting for Redis, this worker leaves its core to another request.
    TWorkerPool::TBlocking waiting;
    outcome->Done.Wait();
  }
  if (outcome->Failed) throw ERedisError(outcome->Why);
  return std::move(outcome->Replies);
}

void TRedisConnection::Start(const std::string& Wire, size_t Count, TClock::time_point Deadline, TThen Then) {
  std::string why;
  switch (Join(Wire, Count, Deadline, Then, false, why)) {
    case TJoined::Failed:
      return CallRedisThen(Then, nullptr, why);
    case TJoined::ToWrite:
      return Write();
    default:
      return;
  }
}

bool TRedisConnection::Queue(const std::string& Wire, size_t Count, TClock::time_point Deadline, TThen& Then) {
  std::string why;
  return Join(Wire, Count, Deadline, Then, true, why) == TJoined::Queued;
}

// The reader writes what waits when it hands out replies; it is sure to
// wake for that only while replies are owed to batches written already.
TRedisConnection::TJoined TRedisConnection::Join(const std::string& Wire, size_t Count, TClock::time_point Deadline,
                                                 TThen& Then, bool OnlyQueued, std::string& Why) {
  std::lock_guard<std::mutex> hold(FLock);
  if (FFailed) {
    Why = FWhy;
    return TJoined::Failed;
  }
  bool repliesOwed = FInFlight.Size() > FUnwrittenBatches;
  bool toWrite = !FWriting && !repliesOwed;
  if (toWrite && OnlyQueued) return TJoined::Failed;
  FInFlight.Add(Count, Deadline, std::move(Then));
  FUnwritten += Wire;
  ++FUnwrittenBatches;
  FWriting = FWriting || toWrite;
  return toWrite ? TJoined::ToWrite : TJoined::Queued;
}

void TRedisConnection::Write() {
  std::string bytes;
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(FLock);
      if (FUnwritten.empty() || FFailed) {
        FWriting = false;
        return;
      }
      bytes.swap(FUnwritten);
      FUnwritten.clear();
      FUnwrittenBatches = 0;
    }
    if (std::string why = SendAll(FSocket, bytes); !why.empty()) {
      // What was written in part can no longer be answered in order.
      Fail(why);
      std::lock_guard<std::mutex> hold(FLock);
      FWriting = false;
      return;
    }
  }
}

// Reads until the connection fails or is closed (Fail shuts the socket
// down, which ends the wait in recv).
void TRedisConnection::Read() {
  std::string why = "the server closed the connection";
  try {
    TRedisReplyReader reader;
    std::vector<TRedisReply> replies;
    char bytes[16384];
    for (;;) {
      ssize_t n = recv(FSocket, bytes, sizeof bytes, 0);
      if (n < 0 && errno == EINTR) continue;
      // The socket's read timeout is a tick: time to look at the deadlines.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        CheckDeadline();
        continue;
      }
      if (n <= 0) {
        if (n < 0) why = RedisSystemError("reading");
        break;
      }
      bool broken = !reader.Feed(bytes, static_cast<size_t>(n));
      while (!broken)
        if (std::optional<TRedisReply> reply = reader.Next(broken))
          replies.push_back(std::move(*reply));
        else
          break;
      if (!replies.empty() && !Hand(replies)) {
        why = "a reply came that no batch waited for";
        break;
      }
      if (broken) {
        why = "reading: the server's answer is not a reply";
        break;
      }
      CheckDeadline();
    }
  } catch (const std::exception& e) {
    why = std::string("reading: ") + e.what();
  }
  Fail(why);
}

bool TRedisConnection::Hand(std::vector<TRedisReply>& Replies) {
  bool taken = true;
  bool write = false;
  {
    std::lock_guard<std::mutex> hold(FLock);
    if (FFailed) return false;
    for (TRedisReply& reply : Replies)
      if (!(taken = FInFlight.Take(std::move(reply), FAnswered))) break;
    write = !FUnwritten.empty() && !FWriting;
    FWriting = FWriting || write;
  }
  Replies.clear();
  // Queued batches go out before the callbacks run: they are due sooner.
  if (write) Write();
  TRedisInFlight::CallBack(FAnswered);
  return taken;
}

void TRedisConnection::CheckDeadline() {
  bool late;
  {
    std::lock_guard<std::mutex> hold(FLock);
    late = FInFlight.Late();
  }
  // Its replies may still come, and would be taken for the next batch's.
  if (late) Fail("no reply within the timeout");
}

void TRedisConnection::Fail(const std::string& Why) {
  std::deque<TRedisInFlight::TBatch> failed;
  std::string why;
  {
    std::lock_guard<std::mutex> hold(FLock);
    if (!FFailed) {
      FFailed = true;
      FWhy = Why;
    }
    failed = FInFlight.TakeAll();
    FUnwritten.clear();
    FUnwrittenBatches = 0;
    why = FWhy;
  }
  shutdown(FSocket, SHUT_RDWR);
  TRedisInFlight::Fail(failed, why);
}

}  // namespace tarvel
