// The core engine behind the four exports the host calls:
//   Init  reads the configuration, opens the logs, loads the password file
//         and the extension libraries and binds the listening socket;
//   Start serves on it (binding again after a Stop);
//   Stop  stops accepting at once, lets running requests finish and closes
//         the listening socket and every connection;
//   Done  stops, and releases everything, unloading the extension libraries.
// The host calls these from one thread; requests are served on the
// daemon's I/O and worker threads. While initialised, SIGHUP reloads the
// configuration and SIGUSR1 reopens the logs, on a thread of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/access_log.h"
#include "core/error_log.h"
#include "core/extension_libraries.h"
#include "core/http_daemon.h"
#include "core/listen_socket.h"
#include "core/request_handler.h"
#include "core/sessions.h"
#include "core/signal_watch.h"
#include "core/site.h"
#include "framework/core_contract/records.h"

namespace tarvel {

// The code the host passes to InitTarvel for this library.
inline constexpr int32_t kTarvelCoreCode = 512;

class TCoreEngine {
public:
  TCoreEngine() = default;
  ~TCoreEngine() { Done(); }
  TCoreEngine(const TCoreEngine&) = delete;
  TCoreEngine& operator=(const TCoreEngine&) = delete;

  // False, with the reason in the error log (or on standard error when the
  // log itself is the problem), when the engine cannot serve.
  bool Init(int32_t Code);
  void Start();
  void Stop();
  void Done();

private:
  // What serves one configuration; a reload builds one beside the running one.
  struct TServing {
    std::unique_ptr<TSite> Site;
    std::unique_ptr<TRequestHandler> Handler;
    std::unique_ptr<THttpDaemon> Daemon;
  };

  void Prepare(TServerConfig Config);
  TServing Build(TServerConfig Config);
  bool Listen();
  void LogListening();
  void StopServing();
  void OnSignal(int Signal);
  // A configuration with errors is logged and the running one kept.
  void Reload();
  void SwitchTo(TServerConfig Config);
  void ReopenLogs();
  // Lets a replaced daemon serve its open connections to their end on a
  // thread of its own; FinishRetiring joins those threads (all of them, or
  // only those that are done).
  void Retire(TServing Old);
  void FinishRetiring(bool OnlyFinished);
  void Log(const std::string& Text, int32_t Level) { FErrorLog.Write(Text, Level); }

  std::mutex FLock;  // serialises the host's Start and Stop with the signal thread
  TErrorLog FErrorLog;
  TAccessLog FAccessLog;
  TIdHTTPServer FServer;
  TExtensionLibraries FExtensions;
  std::unique_ptr<TSessions> FSessions;
  std::unique_ptr<TServerCounters> FCounters;
  std::unique_ptr<TSite> FSite;
  std::unique_ptr<TRequestHandler> FHandler;
  std::unique_ptr<THttpDaemon> FDaemon;
  TListenSocket FSocket;
  TListenSocket FTlsSocket;  // open only when [TLS] has a Port of its own
  std::unique_ptr<TSignalWatch> FSignals;
  struct TRetiring {
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Finished;
    std::shared_ptr<std::atomic<bool>> Hurry;  // the server stops: close the idle connections now
  };
  std::vector<TRetiring> FRetiring;  // guarded by FLock
};

// The folder this library was loaded from, ending with "/".
std::string ModuleFolder();

}  // namespace tarvel
