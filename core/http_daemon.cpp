#include "core/http_daemon.h"

#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>

#include "framework/core_contract/running_work.h"
#include "rtl/exception.h"

namespace tarvel {

namespace {

// After the grace period, how long the work asked to stop has to end, and
// how often the request is repeated (a page may start meanwhile).
constexpr auto kStopLimit = std::chrono::seconds(1);
constexpr auto kStopRepeat = std::chrono::milliseconds(50);

// The library keeps a whole request header, and the response header, in
// the connection's memory pool. It clears the whole pool after every
// request, so an idle keep-alive connection holds all of it: the pool's
// size is what each of them costs. A header larger than the pool is
// refused by the library itself (431).
size_t ConnectionMemory(const TServerConfig& Config) { return static_cast<size_t>(Config.ConnectionMemory); }

// One event loop per core unless [Server] IOThreads says otherwise;
// MaxConnections is shared out among them, so each needs one at least.
unsigned IoThreads(const TServerConfig& Config) {
  unsigned threads = Config.IOThreads > 0 ? static_cast<unsigned>(Config.IOThreads)
                                          : std::max(1u, std::thread::hardware_concurrency());
  return std::min(threads, static_cast<unsigned>(Config.MaxConnections));
}

// Every connection is a descriptor: MaxConnections can only be held with a
// descriptor limit above it. The soft limit is raised as far as needed and
// the hard limit allows.
void RaiseDescriptorLimit(const TServerConfig& Config, TErrorLog& Log) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  rlim_t wanted = static_cast<rlim_t>(Config.MaxConnections) + 256;
  if (limit.rlim_cur >= wanted) return;
  rlim_t reachable = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
  limit.rlim_cur = reachable;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0 || reachable < wanted)
    Log.Write("The descriptor limit (" + std::to_string(reachable) + ") is below MaxConnections=" +
                  std::to_string(Config.MaxConnections) + "; connections past it are refused",
              kLogWarning);
}

}  // namespace

// What the engine keeps for a connection, from its start to its close.
struct THttpDaemon::TConnectionState {
  TConnectionWatchdog::TEntry* Watch = nullptr;  // owned by the watchdog
  std::string Peer;
};

THttpDaemon::THttpDaemon(const TServerConfig& Config, TRequestHandler& Handler, TErrorLog& Log)
    : FConfig(Config), FHandler(Handler), FLog(Log) {}

THttpDaemon::~THttpDaemon() { Stop(); }

void THttpDaemon::Start(int ListenFd, int TlsFd) {
  if (Running()) return;
  FClosing = false;
  RaiseDescriptorLimit(FConfig, FLog);
  FWatchdog = std::make_unique<TConnectionWatchdog>(FConfig, FLog);
  FWorkers = std::make_unique<TWorkerPool>(FConfig.WorkerThreads, FConfig.WorkerQueue);
  bool tls = !FConfig.TlsCertificate.empty();
  unsigned loops = IoThreads(FConfig);
  try {
    if (tls) FTls.Load(FConfig.TlsCertificate, FConfig.TlsKey);
    std::vector<std::vector<MHD_Daemon*>> served(loops);
    for (unsigned i = 0; i < loops; ++i) {
      // The first loops take the remainder of the share.
      unsigned share = static_cast<unsigned>(FConfig.MaxConnections) / loops +
                       (i < static_cast<unsigned>(FConfig.MaxConnections) % loops ? 1 : 0);
      FDaemons.push_back(Launch(ListenFd, tls && FConfig.TlsPort < 0, share));
      served[i].push_back(FDaemons.back());
      if (!tls || TlsFd < 0) continue;
      FTlsDaemons.push_back(Launch(TlsFd, true, share));
      served[i].push_back(FTlsDaemons.back());
    }
    FLoops = std::make_unique<TEventLoops>(std::move(served), *FWorkers);
    FLoops->Start();
  } catch (const std::exception&) {
    StopDaemons();
    FTls.Clear();
    FWorkers.reset();
    FWatchdog.reset();
    throw;
  }
}

void THttpDaemon::StopDaemons() {
  // Stopped before it goes: a loop may still be waking the others.
  if (FLoops) FLoops->Stop();
  FLoops.reset();
  for (MHD_Daemon* daemon : FDaemons) MHD_stop_daemon(daemon);
  for (MHD_Daemon* daemon : FTlsDaemons) MHD_stop_daemon(daemon);
  FDaemons.clear();
  FTlsDaemons.clear();
}

MHD_Daemon* THttpDaemon::Launch(int ListenFd, bool Tls, unsigned Connections) {
  // The library's epoll mode, driven by TEventLoops rather than by the
  // library's own threads.
  unsigned flags = MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ITC | MHD_USE_ERROR_LOG |
                   (Tls ? MHD_USE_TLS : 0);
  MHD_OptionItem plain[] = {{MHD_OPTION_END, 0, nullptr}};
  MHD_Daemon* daemon = MHD_start_daemon(
      flags, 0, nullptr, nullptr, &THttpDaemon::Access, this,
      MHD_OPTION_EXTERNAL_LOGGER, &THttpDaemon::LibraryMessage, this,
      MHD_OPTION_LISTEN_SOCKET, ListenFd,
      MHD_OPTION_URI_LOG_CALLBACK, &THttpDaemon::RequestLine, this,
      MHD_OPTION_NOTIFY_COMPLETED, &THttpDaemon::Completed, this,
      MHD_OPTION_NOTIFY_CONNECTION, &THttpDaemon::ConnectionChange, this,
      MHD_OPTION_CONNECTION_LIMIT, Connections,
      MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(FConfig.HeaderTimeout),
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, ConnectionMemory(FConfig),
      MHD_OPTION_ARRAY, Tls ? FTls.Options() : plain,
      MHD_OPTION_END);
  if (!daemon)
    throw Exception(Tls ? "The HTTPS daemon could not be started with " + FConfig.TlsCertificate + " and its key"
                        : "The HTTP daemon could not be started");
  return daemon;
}

void THttpDaemon::StopAccepting(bool ShutDownListener, bool ShutDownTlsListener) {
  if (!Running() || FClosing) return;
  FClosing = true;
  // The sockets themselves may only be closed after the daemons have
  // stopped; shutting them down now already refuses new clients.
  auto quiesce = [](const std::vector<MHD_Daemon*>& Daemons, bool ShutDown) {
    MHD_socket listening = MHD_INVALID_SOCKET;
    for (MHD_Daemon* daemon : Daemons) listening = MHD_quiesce_daemon(daemon);
    if (ShutDown && listening != MHD_INVALID_SOCKET) shutdown(listening, SHUT_RDWR);
  };
  quiesce(FDaemons, ShutDownListener);
  quiesce(FTlsDaemons, ShutDownTlsListener);
}

void THttpDaemon::WaitForConnectionsToEnd(std::chrono::milliseconds Limit, const std::atomic<bool>& GiveUp) {
  auto open = [this] {
    unsigned count = 0;
    for (const auto* daemons : {&FDaemons, &FTlsDaemons})
      for (MHD_Daemon* daemon : *daemons) {
        const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_CURRENT_CONNECTIONS);
        count += info ? info->num_connections : 0;
      }
    return count;
  };
  auto end = std::chrono::steady_clock::now() + Limit;
  while (Running() && !GiveUp && open() > 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void THttpDaemon::Stop() {
  if (!Running()) return;
  StopAccepting(true, true);
  FWatchdog->CloseIdle();
  WaitForRequestsInFlight();
  // The library must not stop with a connection suspended: the workers
  // finish (and resume) theirs first, and a request waiting for its
  // session store is answered when the store calls back (503, once no
  // worker takes its next step), which the store's timeout bounds.
  FWorkers->Stop();
  {
    std::unique_lock<std::mutex> hold(FFlightLock);
    FFlightDone.wait(hold, [this] { return FUnanswered == 0; });
  }
  StopDaemons();
  FTls.Clear();
  FWorkers.reset();
  FWatchdog.reset();
}

// Requests get the grace period to finish; then work that runs on (a page
// in an endless loop) is asked to stop, so a stop always ends within the
// grace period and a second.
void THttpDaemon::WaitForRequestsInFlight() {
  std::unique_lock<std::mutex> hold(FFlightLock);
  auto done = [this] { return FInFlight == 0; };
  if (FFlightDone.wait_for(hold, std::chrono::seconds(FConfig.StopTimeout), done)) return;
  FLog.Write(std::to_string(FInFlight) + " request(s) still running after StopTimeout; asking them to stop",
             kLogWarning);
  auto limit = std::chrono::steady_clock::now() + kStopLimit;
  while (!done() && std::chrono::steady_clock::now() < limit) {
    hold.unlock();
    RunningWork().RequestStop();
    hold.lock();
    FFlightDone.wait_for(hold, kStopRepeat, done);
  }
  if (!done()) FLog.Write(std::to_string(FInFlight) + " request(s) still running when the server stopped", kLogWarning);
}

void* THttpDaemon::RequestLine(void* Self, const char* Uri, MHD_Connection* Connection) {
  auto* daemon = static_cast<THttpDaemon*>(Self);
  auto* context = new TRequestContext(Uri ? Uri : "");
  const MHD_ConnectionInfo* info = MHD_get_connection_info(Connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  auto* state = info ? static_cast<TConnectionState*>(info->socket_context) : nullptr;
  if (!state) return context;
  context->Peer = state->Peer;
  context->Watch = state->Watch;
  if (context->Watch) daemon->FWatchdog->RequestLineSeen(context->Watch);
  return context;
}

MHD_Result THttpDaemon::Access(void* Self, MHD_Connection* Connection, const char*, const char* Method,
                               const char* Version, const char* UploadData, size_t* UploadSize,
                               void** RequestState) {
  auto* daemon = static_cast<THttpDaemon*>(Self);
  if (!*RequestState) *RequestState = new TRequestContext("");
  auto* context = static_cast<TRequestContext*>(*RequestState);
  try {
    return daemon->Serve(Connection, *context, Method, Version, UploadData, UploadSize);
  } catch (const std::exception& e) {
    daemon->FLog.Write(std::string("Request dropped: ") + e.what(), kLogError);
    return MHD_NO;
  }
}

MHD_Result THttpDaemon::Serve(MHD_Connection* Connection, TRequestContext& Context, const char* Method,
                              const char* Version, const char* UploadData, size_t* UploadSize) {
  if (!Context.Started) {
    Context.Started = true;
    Context.Method = Method;
    Context.Version = Version;
    if (Context.Watch) FWatchdog->HeaderComplete(Context.Watch);
    ++FInFlight;
    Context.Counted = true;
    MHD_Result begun = FHandler.Begin(Connection, Context, FClosing);
    if (Context.Answered && Context.Watch) FWatchdog->BodyDone(Context.Watch);
    return begun;
  }
  if (*UploadSize != 0) {
    size_t size = *UploadSize;
    *UploadSize = 0;
    if (Context.Watch) FWatchdog->BodyReceived(Context.Watch, size);
    return FHandler.Body(Connection, Context, UploadData, size);
  }
  return Complete(Connection, Context);
}

// The final call for a request, and the call again once a worker has
// resumed its connection.
MHD_Result THttpDaemon::Complete(MHD_Connection* Connection, TRequestContext& Context) {
  if (Context.Ready) {
    std::unique_ptr<TOutgoing> answer = std::move(Context.Ready);
    return FHandler.Send(Connection, Context, *answer, FClosing);
  }
  if (Context.Answered) return MHD_YES;
  if (Context.Watch) FWatchdog->BodyDone(Context.Watch);
  TRequestHandler::TLater later;
  MHD_Result result = FHandler.Finish(Connection, Context, FClosing, later);
  if (later) Defer(Connection, Context, std::move(later));
  return result;
}

// A request the workers answer. Its connection stays suspended until the
// answer is in its context.
class THttpDaemon::TDeferredRequest final : public TDeferredAnswer,
                                            public std::enable_shared_from_this<TDeferredRequest> {
public:
  TDeferredRequest(THttpDaemon& Owner, MHD_Connection* Connection, TRequestContext& Context)
      : FOwner(Owner), FConnection(Connection), FContext(Context) {
    // Looked up now: once resumed, the connection may be gone any moment.
    const MHD_ConnectionInfo* info = MHD_get_connection_info(Connection, MHD_CONNECTION_INFO_DAEMON);
    FDaemon = info ? info->daemon : nullptr;
    ++FOwner.FUnanswered;
  }

  ~TDeferredRequest() override {
    if (FAnswered.load()) return;
    FOwner.FLog.Write("Request ended without an answer", kLogError);
    Answer(StatusResponse(500));
  }

  void OnWorker(TStep Step) override {
    TWorkerPool& workers = *FOwner.FWorkers;
    if (workers.RunsHere()) return Run(Step);
    // On an I/O thread, the loop may run it itself once the library's run
    // is over; then this is called again there.
    if (FOwner.FLoops->Keep([self = shared_from_this(), Step] { self->OnWorker(Step); })) return;
    TWorkerPool::TSubmitted submitted =
        workers.Submit([self = shared_from_this(), Step = std::move(Step)] { self->Run(Step); });
    if (submitted == TWorkerPool::TSubmitted::Queued) return;
    if (submitted == TWorkerPool::TSubmitted::FullNow)
      FOwner.FLog.Write("Every worker is busy and " + std::to_string(FOwner.FConfig.WorkerQueue) +
                            " requests wait (WorkerThreads, WorkerQueue): further requests are answered 503",
                        kLogWarning);
    Deliver(FOwner.FHandler.Busy());
  }

  void Answer(TOutgoing Made) override {
    if (FAnswered.load()) return;
    FOwner.FHandler.DressError(Made);
    Deliver(std::move(Made));
  }

  // Runs the work's first step on this thread, the I/O thread.
  void Begin(const TStep& Step) { Run(Step); }

private:
  void Run(const TStep& Step) {
    try {
      Step(shared_from_this());
    } catch (const std::exception& e) {
      FOwner.FLog.Write(std::string("Request failed: ") + e.what(), kLogError);
      Answer(StatusResponse(500));
    } catch (...) {
      FOwner.FLog.Write("Request failed: an error of unknown type", kLogError);
      Answer(StatusResponse(500));
    }
  }

  void Deliver(TOutgoing Made) {
    if (FAnswered.exchange(true)) return;
    FContext.Ready = std::make_unique<TOutgoing>(std::move(Made));
    MHD_resume_connection(FConnection);
    FOwner.FLoops->Wake(FDaemon);
    // The owner may be waiting for this one to stop.
    if (--FOwner.FUnanswered == 0) {
      std::lock_guard<std::mutex> hold(FOwner.FFlightLock);
      FOwner.FFlightDone.notify_all();
    }
  }

  THttpDaemon& FOwner;
  MHD_Connection* const FConnection;
  TRequestContext& FContext;
  MHD_Daemon* FDaemon = nullptr;
  std::atomic<bool> FAnswered{false};
};

void THttpDaemon::Defer(MHD_Connection* Connection, TRequestContext& Context, TRequestHandler::TLater Later) {
  // Suspended before the worker can see it, so its resume never comes first.
  MHD_suspend_connection(Connection);
  std::make_shared<TDeferredRequest>(*this, Connection, Context)->Begin(Later);
}

void THttpDaemon::Completed(void* Self, MHD_Connection*, void** RequestState, MHD_RequestTerminationCode) {
  auto* daemon = static_cast<THttpDaemon*>(Self);
  auto* context = static_cast<TRequestContext*>(*RequestState);
  *RequestState = nullptr;
  if (!context) return;
  if (context->Watch) daemon->FWatchdog->ResponseDone(context->Watch);
  daemon->FHandler.Ended(*context);
  if (context->Counted && --daemon->FInFlight == 0) {
    std::lock_guard<std::mutex> hold(daemon->FFlightLock);
    daemon->FFlightDone.notify_all();
  }
  delete context;
}

void THttpDaemon::ConnectionChange(void* Self, MHD_Connection* Connection, void** SocketState,
                                   MHD_ConnectionNotificationCode Change) {
  auto* daemon = static_cast<THttpDaemon*>(Self);
  TServerCounters& counters = daemon->FHandler.Site().Counters;
  Change == MHD_CONNECTION_NOTIFY_STARTED ? counters.ConnectionOpened() : counters.ConnectionClosed();
  if (Change == MHD_CONNECTION_NOTIFY_STARTED)
    daemon->ConnectionStarted(Connection, SocketState);
  else
    daemon->ConnectionClosed(SocketState);
}

void THttpDaemon::ConnectionStarted(MHD_Connection* Connection, void** SocketState) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(Connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  if (!info) return;
  auto* state = new TConnectionState{nullptr, RemoteAddress(Connection)};
  *SocketState = state;
  state->Watch = FWatchdog->Opened(info->connect_fd, state->Peer);
  // One too many from this address: shut down, the library closes it at once.
  if (!FHandler.Limits().ConnectionOpened(state->Peer)) {
    FLog.Write("Connection from " + state->Peer + " refused: MaxConnectionsPerIP reached", kLogDebug);
    shutdown(info->connect_fd, SHUT_RDWR);
  }
}

void THttpDaemon::ConnectionClosed(void** SocketState) {
  auto* state = static_cast<TConnectionState*>(*SocketState);
  if (!state) return;
  FHandler.Limits().ConnectionClosed(state->Peer);
  if (state->Watch) FWatchdog->Closed(state->Watch);
  delete state;
  *SocketState = nullptr;
}

void THttpDaemon::LibraryMessage(void* Self, const char* Format, va_list Arguments) {
  char text[512];
  std::vsnprintf(text, sizeof text, Format, Arguments);
  std::string message(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  static_cast<THttpDaemon*>(Self)->FLog.Write("HTTP library: " + message, kLogDebug);
}

}  // namespace tarvel
