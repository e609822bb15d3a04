/*
 * Runs the real engine for a test from a temporary site folder. The constructor links the built
 * libraries into the site, loads the engine and looks up its four entry points; after that
 * Configure writes the file, Init and Start bring the engine up, and Done takes it down.
 * FInitialised records whether Init succeeded and decides whether Done has anything to do.
 */
#include "tests/core/core_server.h"

#include <crypt.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/build_paths.h"

namespace tarvel::testing {

namespace fs = std::filesystem;

TTempFolder::TTempFolder() {
  std::string pattern = (fs::temp_directory_path() / "tarvel-core-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  FPath = pattern + "/";
}

TTempFolder::~TTempFolder() {
  std::error_code ignored;
  // The error code form does not throw on a file system error, which a destructor must not let
  // out.
  fs::remove_all(FPath, ignored);
}

void TTempFolder::Write(const std::string& Name, const std::string& Content) const {
  fs::create_directories(fs::path(FPath + Name).parent_path());
  std::ofstream(FPath + Name, std::ios::binary) << Content;
}

void TTempFolder::Link(const std::string& Name, const std::string& Target) const {
  fs::create_directories(fs::path(FPath + Name).parent_path());
  fs::create_symlink(Target, FPath + Name);
}

std::string TTempFolder::Read(const std::string& Name) const {
  std::ifstream in(FPath + Name, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TTempFolder::Exists(const std::string& Name) const { return fs::exists(FPath + Name); }

std::string HashPassword(const std::string& Password, const char* Scheme) {
  // The cheapest cost each scheme allows: these hashes only guard tests.
  unsigned long cost = std::string(Scheme) == "$6$" ? 1000 : std::string(Scheme) == "$2b$" ? 4 : 1;
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  // With no random bytes passed in, the library takes them from the system.
  if (!crypt_gensalt_rn(Scheme, cost, nullptr, 0, salt, sizeof salt)) throw std::runtime_error("no salt");
  crypt_data data{};
  // The result points into data, so it is copied into the returned string before data goes.
  return crypt_r(Password.c_str(), salt, &data);
}

TCoreServer::TCoreServer(const TTempFolder& Site) : FSite(Site) {
  // A second server on the same site finds the links in place; creating them again would throw.
  if (!Site.Exists("lib/TarvelCore.so")) {
    Site.Link("lib/TarvelCore.so", BuiltModule("TarvelCore"));
    Site.Link("lib/TrvNoid.so", BuiltModule("TrvNoid"));
    Site.Link("lib/CoreProbe.so", TestModule("CoreProbe"));
  }
  FLibrary = DynLib(Site.Path() + "lib/TarvelCore.so");
  FInit = FLibrary.Function<TInitTarvel>("InitTarvel");
  FStart = FLibrary.Function<TStartTarvel>("StartTarvel");
  FStop = FLibrary.Function<TStopTarvel>("StopTarvel");
  FDone = FLibrary.Function<TDoneTarvel>("DoneTarvel");
  setenv("TARVEL_ROOT", Site.Path().c_str(), 1);
}

TCoreServer::~TCoreServer() { Done(); }

void TCoreServer::Configure(const std::string& ServerLines, const std::string& Sections) {
  // Each call picks a new port, so clients must read Port() after it.
  FPort = FreePort();
  // ServerLines come first: of two equal keys the first counts.
  FSite.Write("conf/httpd.conf", "[Server]\n" + ServerLines + "\nListen=127.0.0.1\nPort=" +
                                     std::to_string(FPort) +
                                     "\nErrorLog=logs/error.log\nAccessLog=logs/access.log\nLogLevel=7\n" +
                                     Sections);
}

bool TCoreServer::Init(int32_t Code) {
  FInitialised = FInit(Code);
  return FInitialised;
}

void TCoreServer::Start() { FStart(); }
void TCoreServer::Stop() { FStop(); }

void TCoreServer::Done() {
  // Covers a failed Init and a second call, such as the destructor's after an explicit Done.
  if (!FInitialised) return;
  FStop();
  FDone();
  FInitialised = false;
}

bool TCoreServer::Run(const std::string& ServerLines, const std::string& Sections) {
  Configure(ServerLines, Sections);
  if (!Init()) return false;
  Start();
  return true;
}

}  // namespace tarvel::testing
