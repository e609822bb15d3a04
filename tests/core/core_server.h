// The real core engine, loaded from the build tree and serving a site made
// for one test in a temporary folder. The site's module folder holds links
// to the real TarvelCore, TrvNoid and the probe extension, so the engine
// finds its extensions beside itself as it does when installed.
#pragma once

#include <string>

#include "framework/core_contract/entry_points.h"
#include "rtl/platform/dynlib.h"
#include "tests/core/free_port.h"

namespace tarvel::testing {

// A folder that is removed with everything in it when the object goes.
class TTempFolder {
public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::string& Path() const { return FPath; }  // ends with "/"
  // Writes a file below the folder, creating its folders.
  void Write(const std::string& Name, const std::string& Content) const;
  void Link(const std::string& Name, const std::string& Target) const;
  std::string Read(const std::string& Name) const;  // empty when missing
  bool Exists(const std::string& Name) const;

private:
  std::string FPath;
};

// A crypt(3) hash of Password in the given scheme ("$6$", "$y$", "$2b$").
std::string HashPassword(const std::string& Password, const char* Scheme);

class TCoreServer {
public:
  // Loads the engine through a link in Site's module folder lib/.
  explicit TCoreServer(const TTempFolder& Site);
  ~TCoreServer();  // stops and finalises a running engine
  TCoreServer(const TCoreServer&) = delete;
  TCoreServer& operator=(const TCoreServer&) = delete;

  // Writes conf/httpd.conf: [Server] with ServerLines, then Listen, a free
  // Port, both logs in logs/ and LogLevel 7 (which ServerLines override),
  // then the other Sections.
  void Configure(const std::string& ServerLines = "", const std::string& Sections = "");
  bool Init(int32_t Code = 512);
  void Start();
  void Stop();
  void Done();
  // Configure, Init and Start; false when Init fails.
  bool Run(const std::string& ServerLines = "", const std::string& Sections = "");

  int Port() const { return FPort; }
  std::string ErrorLog() const { return FSite.Read("logs/error.log"); }
  std::string AccessLog() const { return FSite.Read("logs/access.log"); }

private:
  const TTempFolder& FSite;
  DynLib FLibrary;
  TInitTarvel FInit = nullptr;
  TStartTarvel FStart = nullptr;
  TStopTarvel FStop = nullptr;
  TDoneTarvel FDone = nullptr;
  bool FInitialised = false;
  int FPort = 0;
};

}  // namespace tarvel::testing
