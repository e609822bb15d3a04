#include "core/redis_loop_lane.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "core/redis_connection.h"
#include "core/worker_pool.h"

namespace tarvel {

TRedisLoopLane::TRedisLoopLane(TRedisSettings Settings, TLoopLink Link)
    : FSettings(std::move(Settings)), FLink(Link) {}

// A batch still in flight would be dropped, not called back: its request
// could no longer be answered through the loops.
TRedisLoopLane::~TRedisLoopLane() {
  if (FSocket >= 0) close(FSocket);
}

bool TRedisLoopLane::Give(const std::string& Wire, size_t Count, TClock::time_point Deadline, TThen& Then) {
  {
    std::lock_guard<std::mutex> hold(FLock);
    if (FState == TState::Open) {
      FInFlight.Add(Count, Deadline, std::move(Then));
      FUnwritten += Wire;
      return true;
    }
  }
  OpenSoon();
  return false;
}

void TRedisLoopLane::OpenSoon() {
  {
    std::lock_guard<std::mutex> hold(FLock);
    if (FState != TState::Closed || TClock::now() < FNextTry) return;
    FState = TState::Opening;
  }
  if (FLink.Keep([this] { Open(); })) return;
  std::lock_guard<std::mutex> hold(FLock);
  FState = TState::Closed;
}

// A kept job, which the loop runs in a worker's place. One handed on
// instead (to the watcher's thread, when the loop was taken over first)
// leaves the opening to a later batch.
void TRedisLoopLane::Open() {
  std::optional<TLoopLink> here = TEventLoops::Current();
  int socket = -1;
  if (here && *here == FLink) {
    try {
      TWorkerPool::TBlocking waiting;
      socket = ConnectRedis(FSettings);
    } catch (const ERedisError&) {
      // The pool's way reports it: the requests go there meanwhile.
    }
  }
  std::lock_guard<std::mutex> hold(FLock);
  if (socket < 0) {
    FState = TState::Closed;
    if (here && *here == FLink) FNextTry = TClock::now() + FSettings.Timeout;
    return;
  }
  FReader = std::make_unique<TRedisReplyReader>();
  FSocket = socket;
  FState = TState::Open;
}

pollfd TRedisLoopLane::Turn(TClock::time_point& WakeBy) {
  std::string failed;
  short events = POLLIN;
  {
    std::lock_guard<std::mutex> hold(FLock);
    FPolled = FState == TState::Open ? FSocket : -1;
    if (FPolled < 0) return {-1, 0, 0};
    // Late replies may still come, and would be taken for the next batch's.
    if (FInFlight.Late())
      failed = "no reply within the timeout";
    else if (!Write())
      failed = FWhy;
    if (!FInFlight.Empty()) WakeBy = std::min(WakeBy, FInFlight.FirstDeadline());
    if (FWritten < FUnwritten.size()) events |= POLLOUT;
  }
  if (failed.empty()) return {FPolled, events, 0};
  Fail(failed);
  return {-1, 0, 0};
}

// Under FLock. MSG_NOSIGNAL: a server gone away must not end this process
// with SIGPIPE.
bool TRedisLoopLane::Write() {
  while (FWritten < FUnwritten.size()) {
    ssize_t n = send(FSocket, FUnwritten.data() + FWritten, FUnwritten.size() - FWritten,
                     MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0) {
      FWritten += static_cast<size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
    FWhy = RedisSystemError("sending");
    return false;
  }
  FUnwritten.clear();
  FWritten = 0;
  return true;
}

void TRedisLoopLane::Ready(short Found) {
  if (FPolled < 0) return;
  if (Found & POLLOUT) {
    bool written;
    {
      std::lock_guard<std::mutex> hold(FLock);
      written = Write();
    }
    if (!written) return Fail(FWhy);
  }
  if (Found & (POLLIN | POLLHUP | POLLERR)) Read();
}

void TRedisLoopLane::Read() {
  char bytes[16384];
  ssize_t n = recv(FPolled, bytes, sizeof bytes, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (n <= 0) return Fail(n == 0 ? std::string("the server closed the connection") : RedisSystemError("reading"));
  bool broken = !FReader->Feed(bytes, static_cast<size_t>(n));
  bool unmatched = false;
  {
    // Each reply goes straight to its batch.
    std::lock_guard<std::mutex> hold(FLock);
    while (!broken && !unmatched) {
      std::optional<TRedisReply> reply = FReader->Next(broken);
      if (!reply) break;
      unmatched = !FInFlight.Take(std::move(*reply), FAnswered);
    }
  }
  TRedisInFlight::CallBack(FAnswered);
  if (unmatched) return Fail("a reply came that no batch waited for");
  if (broken) Fail("reading: the server's answer is not a reply");
}

void TRedisLoopLane::Fail(const std::string& Why) {
  std::deque<TRedisInFlight::TBatch> failed;
  {
    std::lock_guard<std::mutex> hold(FLock);
    failed = FInFlight.TakeAll();
    if (FSocket >= 0) close(FSocket);
    FSocket = FPolled = -1;
    FState = TState::Closed;
    FUnwritten.clear();
    FWritten = 0;
  }
  TRedisInFlight::Fail(failed, Why);
}

}  // namespace tarvel
