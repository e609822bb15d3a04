// The glue to libmicrohttpd. The daemon waits for its connections in
// event loops, one I/O thread per core, so an idle keep-alive connection
// costs a few kilobytes and no thread. Requests for files are
// answered on the I/O thread; a request whose answer may block (an
// extension, a login, the status page) is handed to a bounded pool of
// workers while its connection is suspended, and sent when the worker has
// made it, so a slow page never stalls the event loop. When every worker
// is busy and WorkerQueue requests wait, the next is answered 503 with
// Retry-After. The engine owns the listening socket; the daemon only
// accepts on it.
//
// Stopping must not cut off responses that are being produced: the daemon
// is quiesced (no more accepting, and the socket is shut down so that new
// clients are refused at once), the requests in flight are waited for (for
// a bounded time), and only then is the daemon stopped, which closes the
// idle keep-alive connections. Requests that arrive on open connections
// meanwhile are still answered, with "Connection: close".
#pragma once

#include <microhttpd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "core/connection_watchdog.h"
#include "core/error_log.h"
#include "core/event_loops.h"
#include "core/request_handler.h"
#include "core/server_config.h"
#include "core/tls_credentials.h"
#include "core/worker_pool.h"

namespace tarvel {

class THttpDaemon {
public:
  THttpDaemon(const TServerConfig& Config, TRequestHandler& Handler, TErrorLog& Log);
  ~THttpDaemon();
  THttpDaemon(const THttpDaemon&) = delete;
  THttpDaemon& operator=(const THttpDaemon&) = delete;

  // Serves the connections of ListenFd, and HTTPS on TlsFd (-1: none);
  // both stay open and the caller's. With [TLS] but no TLS port of its own,
  // ListenFd speaks HTTPS. Raises Exception when the daemon cannot start.
  void Start(int ListenFd, int TlsFd = -1);
  // Stops taking new connections; the open ones are served on, each answer
  // with "Connection: close". A socket shut down refuses new clients at
  // once; one that is not keeps them waiting in its queue for the daemon
  // that takes the socket over.
  void StopAccepting(bool ShutDownListener, bool ShutDownTlsListener);
  // After StopAccepting: waits until the clients have closed their
  // connections (or the idle ones timed out), for at most Limit, and not
  // once GiveUp is set.
  void WaitForConnectionsToEnd(std::chrono::milliseconds Limit, const std::atomic<bool>& GiveUp);
  // Stops accepting, closes the idle connections, lets the requests in
  // flight finish (for a bounded time) and stops.
  void Stop();
  bool Running() const { return !FDaemons.empty(); }

private:
  static void* RequestLine(void* Self, const char* Uri, MHD_Connection* Connection);
  static MHD_Result Access(void* Self, MHD_Connection* Connection, const char* Url, const char* Method,
                           const char* Version, const char* UploadData, size_t* UploadSize,
                           void** RequestState);
  static void Completed(void* Self, MHD_Connection* Connection, void** RequestState,
                        MHD_RequestTerminationCode Reason);
  static void ConnectionChange(void* Self, MHD_Connection* Connection, void** SocketState,
                               MHD_ConnectionNotificationCode Change);
  static void LibraryMessage(void* Self, const char* Format, va_list Arguments);

  struct TConnectionState;
  class TDeferredRequest;

  // A daemon that accepts on ListenFd and holds up to Connections.
  MHD_Daemon* Launch(int ListenFd, bool Tls, unsigned Connections);
  void StopDaemons();
  MHD_Result Serve(MHD_Connection* Connection, TRequestContext& Context, const char* Method,
                   const char* Version, const char* UploadData, size_t* UploadSize);
  MHD_Result Complete(MHD_Connection* Connection, TRequestContext& Context);
  // Suspends Connection and starts Later, which hands its work on; the
  // step that answers resumes the connection with the answer in
  // Context.Ready.
  void Defer(MHD_Connection* Connection, TRequestContext& Context, TRequestHandler::TLater Later);
  void ConnectionStarted(MHD_Connection* Connection, void** SocketState);
  void ConnectionClosed(void** SocketState);
  void WaitForRequestsInFlight();

  const TServerConfig& FConfig;
  TRequestHandler& FHandler;
  TErrorLog& FLog;
  // One daemon per I/O thread on each listener, all accepting on the same
  // socket; the second listener's speak HTTPS.
  std::vector<MHD_Daemon*> FDaemons;
  std::vector<MHD_Daemon*> FTlsDaemons;
  std::unique_ptr<TEventLoops> FLoops;
  TTlsCredentials FTls;
  std::unique_ptr<TConnectionWatchdog> FWatchdog;
  std::unique_ptr<TWorkerPool> FWorkers;
  std::atomic<bool> FClosing{false};
  // Counted without the lock on every request; the lock is taken to signal
  // (and to wait for) the count reaching zero, so no wake-up is missed.
  std::mutex FFlightLock;
  std::condition_variable FFlightDone;
  std::atomic<int> FInFlight = 0;
  std::atomic<int> FUnanswered = 0;  // deferred requests not answered yet; signalled alike
};

}  // namespace tarvel
