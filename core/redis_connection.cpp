#include "core/redis_connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "core/wake_flag.h"
#include "core/worker_pool.h"

namespace tarvel {

namespace {

std::string SystemError(std::string_view Doing) {
  return std::string(Doing) + ": " + std::system_category().message(errno);
}

}  // namespace

// One batch in flight. Shared, so that the thread that completes it can
// still post its flag after the owner has gone on with its replies.
struct TRedisConnection::TWaiter {
  size_t Count = 0;  // replies owed
  // Set under the connection's lock; the owner reads them only after
  // Woken has returned, which is posted once, after Done is set.
  std::vector<TRedisReply> Replies;
  bool Done = false;    // Replies complete, or Failed
  bool Failed = false;  // Why says why
  std::string Why;
  TWakeFlag Woken;
};

std::shared_ptr<TRedisConnection> TRedisConnection::Open(const TRedisSettings& Settings) {
  int socket = OpenRedisSocket(Settings);
  std::shared_ptr<TRedisConnection> connection;
  try {
    connection.reset(new TRedisConnection(socket));
  } catch (...) {
    close(socket);
    throw;
  }
  if (Settings.Password.empty()) return connection;
  auto deadline = std::chrono::steady_clock::now() + Settings.Timeout;
  TRedisReply reply = connection->Exchange(FormatRedisBatch({{"AUTH", Settings.Password}}), 1, deadline)[0];
  if (reply.Kind == TRedisReply::Error) throw ERedisError("authentication refused: " + reply.Text);
  return connection;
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
                                                    std::chrono::steady_clock::time_point Deadline) {
  auto me = std::make_shared<TWaiter>();
  me->Count = Count;
  {
    // Joining the queue and writing under one lock keeps the queue in the
    // order of the bytes on the socket, which is the order of the replies.
    std::lock_guard<std::mutex> writing(FWriteLock);
    {
      std::lock_guard<std::mutex> hold(FLock);
      if (FFailed) throw ERedisError(FWhy);
      FInFlight.push_back(me);
    }
    Send(Wire);
  }
  // Waiting for Redis, this worker leaves its core to another request.
  TWorkerPool::TBlocking waiting;
  if (!me->Woken.WaitUntil(Deadline)) {
    bool owed;
    {
      std::lock_guard<std::mutex> hold(FLock);
      owed = !me->Done;
    }
    // Its replies may still come, and would be taken for the next batch's.
    if (owed) Fail("no reply within the timeout");
    me->Woken.Wait();
  }
  if (me->Failed) throw ERedisError(me->Why);
  return std::move(me->Replies);
}

// A failed write is left to Fail, which gives the error to this batch as
// to every other in flight. MSG_NOSIGNAL: a server gone away must not end
// this process with SIGPIPE.
void TRedisConnection::Send(const std::string& Wire) {
  size_t sent = 0;
  while (sent < Wire.size()) {
    ssize_t n = send(FSocket, Wire.data() + sent, Wire.size() - sent, MSG_NOSIGNAL);
    if (n >= 0) {
      sent += static_cast<size_t>(n);
    } else if (errno != EINTR) {
      Fail(errno == EAGAIN || errno == EWOULDBLOCK ? std::string("sending: timed out") : SystemError("sending"));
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
      if (n <= 0) {
        if (n < 0) why = SystemError("reading");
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
    }
  } catch (const std::exception& e) {
    why = std::string("reading: ") + e.what();
  }
  Fail(why);
}

bool TRedisConnection::Hand(std::vector<TRedisReply>& Replies) {
  std::vector<std::shared_ptr<TWaiter>> done;
  bool taken = true;
  {
    std::lock_guard<std::mutex> hold(FLock);
    if (FFailed) return false;
    for (TRedisReply& reply : Replies) {
      if (FInFlight.empty()) {
        taken = false;
        break;
      }
      TWaiter& first = *FInFlight.front();
      first.Replies.push_back(std::move(reply));
      if (first.Replies.size() < first.Count) continue;
      first.Done = true;
      done.push_back(std::move(FInFlight.front()));
      FInFlight.pop_front();
    }
  }
  Replies.clear();
  // Outside the lock, so that a woken writer does not at once wait for it.
  for (const std::shared_ptr<TWaiter>& waiter : done) waiter->Woken.Post();
  return taken;
}

void TRedisConnection::Fail(const std::string& Why) {
  std::deque<std::shared_ptr<TWaiter>> failed;
  {
    std::lock_guard<std::mutex> hold(FLock);
    if (!FFailed) {
      FFailed = true;
      FWhy = Why;
    }
    failed.swap(FInFlight);
    for (const std::shared_ptr<TWaiter>& waiter : failed) {
      waiter->Done = waiter->Failed = true;
      waiter->Why = FWhy;
    }
  }
  shutdown(FSocket, SHUT_RDWR);
  for (const std::shared_ptr<TWaiter>& waiter : failed) waiter->Woken.Post();
}

}  // namespace tarvel
