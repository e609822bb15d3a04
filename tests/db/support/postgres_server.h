// A PostgreSQL server of the test's own, in a temporary folder: created
// and started by the constructor, stopped and removed by the destructor.
// A watchdog stops it too if the test process dies first, so no server is
// ever left running. The server listens only on a Unix socket in its
// folder and logs every statement it receives.
#pragma once

#include <string>

namespace tarvel::testing {

class PostgresServer {
public:
  // Creates database Database and runs SqlFile in it. Raises
  // std::runtime_error with the tools' output when anything fails.
  PostgresServer(const std::string& Database, const std::string& SqlFile);
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // Through the psqlODBC driver (ANSI), without a data source.
  std::string ConnectString() const;
  // An odbc.ini section defining data source Name on this server.
  std::string DataSource(const std::string& Name) const;
  // Runs SQL with psql in the test database.
  std::string Psql(const std::string& SQL) const;
  // Stops the server at once (as a crash would) and starts it again; open
  // connections break.
  void Restart() const;
  // Statements the server has logged so far that contain Text.
  int LoggedStatementsContaining(const std::string& Text) const;

private:
  std::string Tool(const std::string& Name) const;
  // Runs a command as the postgres user when this process is root
  // (initdb refuses to run as root).
  std::string AsServerUser(const std::string& Command) const;
  void StartWatchdog() const;
  void Start() const;
  // Stops the server if it runs and removes its folder.
  void Stop();

  std::string FBinDir;
  std::string FFolder;
  std::string FDatabase;
};

}  // namespace tarvel::testing
