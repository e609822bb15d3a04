// The engine's answers to SIGHUP and SIGUSR1. A reload checks the new
// configuration completely before anything changes; a bad one is logged
// and the server goes on as it was. A good one is served by a new daemon
// that shares the listening socket (or a new one when the address or port
// changed) until the old daemon has stopped accepting; the old daemon then
// serves the connections it has to their end, on a thread of its own, so
// no client sees its keep-alive connection cut. Sessions and loaded
// libraries carry over.
#include <signal.h>

#include "core/config_check.h"
#include "core/core_engine.h"

namespace tarvel {

void TCoreEngine::OnSignal(int Signal) {
  if (Signal == SIGHUP) Reload();
  if (Signal == SIGUSR1) ReopenLogs();
}

void TCoreEngine::Reload() {
  std::lock_guard<std::mutex> hold(FLock);
  if (!FSite) return;
  const std::string root = FSite->Config.ServerRoot;
  Log("Reloading " + ServerConfigFile(root), kLogInfo);
  std::vector<TConfigProblem> problems = CheckConfiguration(root, ModuleFolder());
  for (const TConfigProblem& problem : problems)
    if (problem.Error) Log(FormatProblem(problem), kLogError);
  if (HasErrors(problems)) {
    Log("Configuration not reloaded; serving on with the previous one", kLogError);
    return;
  }
  try {
    SwitchTo(LoadServerConfig(root));
  } catch (const std::exception& e) {
    Log(std::string(e.what()) + "; configuration not reloaded, serving on with the previous one", kLogError);
  }
}

void TCoreEngine::SwitchTo(TServerConfig Config) {
  const TServerConfig& old = FSite->Config;
  // Sessions live on through a reload, and so does the store that holds them.
  if (!SameSessionStore(Config.SessionStore, old.SessionStore))
    Log("[Sessions] store settings changed; they take effect at the next start", kLogWarning);
  bool serving = FDaemon->Running();
  bool wantTls = !Config.TlsCertificate.empty() && Config.TlsPort >= 0;
  bool rebind = serving && (Config.Listen != old.Listen || Config.Port != old.Port);
  bool rebindTls = serving && (wantTls != FTlsSocket.IsOpen() ||
                               (wantTls && (Config.Listen != old.Listen || Config.TlsPort != old.TlsPort)));
  TListenSocket fresh, freshTls;
  if (rebind) fresh.Open(Config.Listen, Config.Port);
  if (rebindTls && wantTls) freshTls.Open(Config.Listen, Config.TlsPort);
  FErrorLog.Open(Config.ErrorLog, Config.LogLevel);
  FAccessLog.Open(Config.AccessLog, Config.JsonAccessLog);
  TServing next = Build(std::move(Config));
  if (serving) {
    // The new daemon accepts beside the old one for a moment, so a daemon
    // that fails to start leaves the old one serving.
    int tlsFd = !wantTls ? -1 : rebindTls ? freshTls.Fd() : FTlsSocket.Fd();
    next.Daemon->Start(rebind ? fresh.Fd() : FSocket.Fd(), tlsFd);
    FDaemon->StopAccepting(rebind, rebindTls);
  } else {
    // Start binds afresh from the new configuration.
    FSocket.Close();
    FTlsSocket.Close();
  }
  // The replaced sockets close with fresh and freshTls.
  if (rebind) FSocket.Swap(fresh);
  if (rebindTls) FTlsSocket.Swap(freshTls);
  std::swap(FDaemon, next.Daemon);
  std::swap(FHandler, next.Handler);
  std::swap(FSite, next.Site);
  if (serving) Retire(std::move(next));
  Log("Configuration reloaded", kLogInfo);
  if (rebind || rebindTls) LogListening();
}

void TCoreEngine::Retire(TServing Old) {
  FinishRetiring(true);
  auto finished = std::make_shared<std::atomic<bool>>(false);
  auto hurry = std::make_shared<std::atomic<bool>>(false);
  // Idle keep-alive connections end at KeepAliveTimeout; a request that
  // arrives before then is answered and its connection closed.
  std::chrono::milliseconds grace = std::chrono::seconds(Old.Site->Config.KeepAliveTimeout + 1);
  auto old = std::make_shared<TServing>(std::move(Old));
  std::thread thread([old, finished, hurry, grace] {
    old->Daemon->WaitForConnectionsToEnd(grace, *hurry);
    old->Daemon.reset();  // stops it; the handler and site it serves go after it
    old->Handler.reset();
    old->Site.reset();
    *finished = true;
  });
  FRetiring.push_back({std::move(thread), finished, hurry});
}

void TCoreEngine::FinishRetiring(bool OnlyFinished) {
  for (auto it = FRetiring.begin(); it != FRetiring.end();) {
    if (OnlyFinished && !*it->Finished) {
      ++it;
      continue;
    }
    *it->Hurry = true;
    it->Thread.join();
    it = FRetiring.erase(it);
  }
}

void TCoreEngine::ReopenLogs() {
  std::lock_guard<std::mutex> hold(FLock);
  if (!FSite) return;
  try {
    FErrorLog.Open(FSite->Config.ErrorLog, FSite->Config.LogLevel);
    FAccessLog.Open(FSite->Config.AccessLog, FSite->Config.JsonAccessLog);
    Log("Log files reopened", kLogInfo);
  } catch (const std::exception& e) {
    Log(std::string(e.what()) + "; writing on to the previous files", kLogError);
  }
}

}  // namespace tarvel
