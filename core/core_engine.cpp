#include "core/core_engine.h"

#include <dlfcn.h>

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
  if (!dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) || !info.dli_fname) return "./";
  std::string path = info.dli_fname;
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

bool TCoreEngine::Init(int32_t Code) {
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
  if (Listen()) return true;
  Done();
  return false;
}

void TCoreEngine::Prepare(TServerConfig Config) {
  FErrorLog.Open(Config.ErrorLog, Config.LogLevel);
  FAccessLog.Open(Config.AccessLog);
  FServer.OnLog = [this](const std::string& Text, int32_t Level) {
    TExtensionMessages::Note(Text);
    Log(Text, Level);
  };
  FSite = std::make_unique<TSite>(std::move(Config), FErrorLog, FAccessLog, FExtensions, FServer);
  auto log = [this](const std::string& Text, int32_t Level) { Log(Text, Level); };
  const TServerConfig& config = FSite->Config;
  if (!config.UserFile.empty()) FSite->Users.Load(config.UserFile, log);
  FExtensions.Load(ModuleFolder(), RoutedLibraries(config), config.Limits, log);
  FHandler = std::make_unique<TRequestHandler>(*FSite);
  FDaemon = std::make_unique<THttpDaemon>(FSite->Config, *FHandler, FErrorLog);
  Log("Serving " + FSite->Root.Folder() + " from server root " + config.ServerRoot, kLogInfo);
}

bool TCoreEngine::Listen() {
  try {
    FSocket.Open(FSite->Config.Listen, FSite->Config.Port);
    return true;
  } catch (const std::exception& e) {
    Log(e.what(), kLogError);
    return false;
  }
}

void TCoreEngine::Start() {
  if (!FDaemon || FDaemon->Running()) return;
  if (!FSocket.IsOpen() && !Listen()) return;
  try {
    FDaemon->Start(FSocket.Fd());
  } catch (const std::exception& e) {
    Log(e.what(), kLogError);
    FSocket.Close();
    return;
  }
  Log("Listening on http://" + EndpointText(FSite->Config.Listen, FSocket.BoundPort()) + "/", kLogInfo);
}

void TCoreEngine::Stop() {
  if (!FDaemon || !FDaemon->Running()) return;
  FDaemon->Stop();
  FSocket.Close();
  Log("Server stopped", kLogInfo);
}

void TCoreEngine::Done() {
  Stop();
  FSocket.Close();
  FDaemon.reset();
  FHandler.reset();
  FSite.reset();
  FExtensions.UnloadAll();
  FServer.OnLog = nullptr;
  FAccessLog.Close();
  FErrorLog.Close();
}

}  // namespace tarvel
