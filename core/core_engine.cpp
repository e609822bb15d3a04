/*
 * Builds, starts, stops and tears down the server for one loaded configuration. Init opens the
 * logs, has Build make the site, its request handler and its daemon, and binds the sockets, so
 * that Start has to bind only after a Stop or a failed start. Start, Stop and Done take FLock,
 * which StopServing expects its caller to hold already. Build hands its three objects back without
 * replacing those in use, so a reload can call it while the server runs.
 */
#include "core/core_engine.h"

#include <dlfcn.h>
#include <signal.h>

#include <set>

#include "core/extension_messages.h"
#include "core/server_root.h"
#include "rtl/platform/dynlib.h"

namespace tarvel {

namespace {

std::set<std::string> RoutedLibraries(const TServerConfig& Config) {
  std::set<std::string> names;
  for (const auto& [prefix, library] : Config.Locations) names.insert(library);
  for (const auto& [suffix, library] : Config.Extensions) names.insert(library);
  return names;
}

}  // namespace

std::string ModuleFolder() {
  Dl_info info{};
  // dladdr finds the shared object holding this function's own address, so the folder is this
  // library's and not the host program's: /opt/t/core.so gives /opt/t/.
  if (!dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) || !info.dli_fname) return "./";
  std::string path = info.dli_fname;
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

bool TCoreEngine::Init(int32_t Code) {
  // A second Init on a ready engine succeeds whatever Code is. Done resets FSite, so a failed Init
  // can be tried again.
  if (FSite) return true;
  if (Code != kTarvelCoreCode) {
    Log("Unknown initialisation code " + std::to_string(Code), kLogError);
    return false;
  }
  try {
    Prepare(LoadServerConfig(FindServerRoot()));
  } catch (const std::exception& e) {
    Log(e.what(), kLogError);
    Done();
    return false;
  }
  if (!Listen()) {
    Done();
    return false;
  }
  // Made last, when everything OnSignal uses is in place.
  FSignals = std::make_unique<TSignalWatch>(std::vector<int>{SIGHUP, SIGUSR1},
                                            [this](int Signal) { OnSignal(Signal); });
  return true;
}

void TCoreEngine::Prepare(TServerConfig Config) {
  FErrorLog.Open(Config.ErrorLog, Config.LogLevel);
  FAccessLog.Open(Config.AccessLog, Config.JsonAccessLog);
  FServer.OnLog = [this](const std::string& Text, int32_t Level) {
    TExtensionMessages::Note(Text);
    Log(Text, Level);
  };
  FSessions = MakeSessions(Config);
  FCounters = std::make_unique<TServerCounters>();
  // Config is moved away here, so what reads it must come earlier. Sessions and counters are made
  // outside Build, so a reload keeps them.
  TServing serving = Build(std::move(Config));
  FSite = std::move(serving.Site);
  FHandler = std::move(serving.Handler);
  FDaemon = std::move(serving.Daemon);
  Log("Serving " + FSite->Root.Folder() + " from server root " + FSite->Config.ServerRoot, kLogInfo);
}

TCoreEngine::TServing TCoreEngine::Build(TServerConfig Config) {
  TServing serving;
  serving.Site = std::make_unique<TSite>(std::move(Config), *FSessions, *FCounters, FErrorLog, FAccessLog, FExtensions, FServer);
  auto log = [this](const std::string& Text, int32_t Level) { Log(Text, Level); };
  const TServerConfig& config = serving.Site->Config;
  if (!config.UserFile.empty()) serving.Site->Users.Load(config.UserFile, log);
  FExtensions.Load(ModuleFolder(), RoutedLibraries(config), config.Limits, log);
  serving.Handler = std::make_unique<TRequestHandler>(*serving.Site);
  serving.Daemon = std::make_unique<THttpDaemon>(serving.Site->Config, *serving.Handler, FErrorLog);
  return serving;
}

bool TCoreEngine::Listen() {
  const TServerConfig& config = FSite->Config;
  try {
    FSocket.Open(config.Listen, config.Port);
    if (!config.TlsCertificate.empty() && config.TlsPort >= 0) FTlsSocket.Open(config.Listen, config.TlsPort);
    return true;
  } catch (const std::exception& e) {
    Log(e.what(), kLogError);
    // When only the TLS port fails, the main socket is already open. Start looks at that socket
    // alone to decide whether to bind, so it must not stay open without the other.
    FSocket.Close();
    return false;
  }
}

void TCoreEngine::LogListening() {
  const TServerConfig& config = FSite->Config;
  bool httpsOnly = !config.TlsCertificate.empty() && config.TlsPort < 0;
  Log(std::string("Listening on ") + (httpsOnly ? "https" : "http") + "://" +
          EndpointText(config.Listen, FSocket.BoundPort()) + "/",
      kLogInfo);
  if (FTlsSocket.IsOpen())
    Log("Listening on https://" + EndpointText(config.Listen, FTlsSocket.BoundPort()) + "/", kLogInfo);
}

void TCoreEngine::Start() {
  std::lock_guard<std::mutex> hold(FLock);
  if (!FDaemon || FDaemon->Running()) return;
  if (!FSocket.IsOpen() && !Listen()) return;
  try {
    FDaemon->Start(FSocket.Fd(), FTlsSocket.IsOpen() ? FTlsSocket.Fd() : -1);
  } catch (const std::exception& e) {
    Log(e.what(), kLogError);
    FSocket.Close();
    FTlsSocket.Close();
    return;
  }
  LogListening();
}

void TCoreEngine::Stop() {
  std::lock_guard<std::mutex> hold(FLock);
  StopServing();
}

void TCoreEngine::StopServing() {
  FinishRetiring(false);
  if (!FDaemon || !FDaemon->Running()) return;
  FDaemon->Stop();
  // The daemon was started on the descriptors of these sockets, so it stops before they close.
  FSocket.Close();
  FTlsSocket.Close();
  Log("Server stopped", kLogInfo);
}

void TCoreEngine::Done() {
  // First, so that no reload runs while the rest goes.
  FSignals.reset();
  std::lock_guard<std::mutex> hold(FLock);
  StopServing();
  // StopServing returns early when the daemon is not running, yet Init may have bound the sockets.
  FSocket.Close();
  FTlsSocket.Close();
  // Users go before what they refer to: the daemon before its handler, the handler before the
  // site, the site before sessions and counters.
  FDaemon.reset();
  FHandler.reset();
  FSite.reset();
  FSessions.reset();
  FCounters.reset();
  FExtensions.UnloadAll();
  FServer.OnLog = nullptr;
  FAccessLog.Close();
  FErrorLog.Close();
}

}  // namespace tarvel
