/*
 * Runs a throwaway PostgreSQL cluster by calling the server's own command line tools through the
 * shell. The constructor finds the programs, makes a folder, starts the watchdog, then runs
 * initdb, the server, createdb and the SQL file in that order, as each step needs the one before.
 * Cluster, socket, log and SQL copy all live in FFolder, so removing it removes everything. When
 * the process is root, AsServerUser wraps each server command to run as the postgres user.
 */
#include "tests/db/support/postgres_server.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tests/db/support/test_folder.h"

namespace tarvel::testing {

namespace {

constexpr const char* kPort = "5432";  // only names the socket file in the private folder

// The newest installed server version's programs.
std::string FindBinDir() {
  std::vector<std::string> found;
  std::error_code ec;
  // With the error code a missing folder gives an empty loop, so it ends in the message below and
  // not in a filesystem exception.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
    if (std::filesystem::exists(entry.path() / "bin" / "initdb")) found.push_back(entry.path() / "bin");
  if (found.empty()) throw std::runtime_error("PostgreSQL server programs not found below /usr/lib/postgresql");
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return found.back();
}

std::string MakeFolderForServerUser() {
  std::string pattern = "/tmp/tarvel-pg-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create the server's folder");
  // mkdtemp gives access to the creating user only; without the new owner, initdb running as
  // postgres could not write here.
  if (geteuid() == 0) {
    passwd* user = getpwnam("postgres");
    if (!user || chown(pattern.c_str(), user->pw_uid, user->pw_gid) != 0)
      throw std::runtime_error("cannot hand " + pattern + " to the postgres user");
  }
  return pattern;
}

}  // namespace

PostgresServer::PostgresServer(const std::string& Database, const std::string& SqlFile)
    : FBinDir(FindBinDir()), FFolder(MakeFolderForServerUser()), FDatabase(Database) {
  // C++ runs no destructor for an object whose constructor throws, so the server and folder are
  // cleaned up here.
  try {
    StartWatchdog();
    RunShellOrThrow(AsServerUser(Tool("initdb") + " -D " + FFolder + "/data -A trust -U postgres" +
                                 " -E UTF8 --locale=C --no-sync"));
    Start();
    RunShellOrThrow(AsServerUser(Tool("createdb") + " -h " + FFolder + " -p " + kPort +
                                 " -U postgres " + Database));
    std::string sql = FFolder + "/fixture.sql";
    // As root, psql runs as the postgres user, who may be unable to read the source tree, so it
    // gets a copy in the server's folder.
    std::filesystem::copy_file(SqlFile, sql);
    RunShellOrThrow(AsServerUser(Tool("psql") + " -X -q -v ON_ERROR_STOP=1 -h " + FFolder +
                                 " -p " + kPort + " -U postgres -d " + Database + " -f " + sql));
  } catch (...) {
    Stop();
    throw;
  }
}

PostgresServer::~PostgresServer() { Stop(); }

void PostgresServer::Start() const {
  // An empty listen_addresses turns TCP off and -k puts the socket in the folder.
  // log_statement=all feeds LoggedStatementsContaining.
  std::string options = "-k " + FFolder + " -p " + kPort + " -c listen_addresses= -c fsync=off -c log_statement=all";
  RunShellOrThrow(AsServerUser(Tool("pg_ctl") + " -D " + FFolder + "/data -l " + FFolder + "/server.log -w -t 60 -o " +
                               ShellQuote(options) + " start"));
}

void PostgresServer::Restart() const {
  RunShellOrThrow(AsServerUser(Tool("pg_ctl") + " -D " + FFolder + "/data -m immediate -w stop"));
  Start();
}

void PostgresServer::Stop() {
  // The exit code is ignored: pg_ctl fails when no server runs, as after a constructor that failed
  // at initdb.
  RunShell(AsServerUser(Tool("pg_ctl") + " -D " + FFolder + "/data -m immediate -w stop"));
  std::error_code ignored;
  std::filesystem::remove_all(FFolder, ignored);
}

std::string PostgresServer::Tool(const std::string& Name) const { return FBinDir + "/" + Name; }

std::string PostgresServer::AsServerUser(const std::string& Command) const {
  if (geteuid() != 0) return Command;
  // The postgres user may have no access to the current folder, so the command starts from /tmp.
  // Command is quoted as one word, since it holds quoted parts of its own.
  return "runuser -u postgres -- sh -c " + ShellQuote("cd /tmp && " + Command);
}

// Runs detached with its output closed, so the test runner does not wait
// for it; once this process is gone it stops the server and removes the
// folder (both no-ops after a normal end).
void PostgresServer::StartWatchdog() const {
  std::string stop = AsServerUser(Tool("pg_ctl") + " -D " + FFolder + "/data -m immediate stop");
  // kill -0 sends no signal and only tells whether the process still exists.
  std::string script = "while kill -0 " + std::to_string(getpid()) +
                       " 2>/dev/null; do sleep 1; done; " + stop + "; rm -rf " + FFolder;
  RunShellOrThrow("setsid sh -c " + ShellQuote(script) + " </dev/null >/dev/null 2>&1 &");
}

std::string PostgresServer::ConnectString() const {
  return "Driver=PostgreSQL;Servername=" + FFolder + ";Port=" + kPort + ";Database=" + FDatabase +
         ";UID=postgres;PWD=secret";
}

std::string PostgresServer::DataSource(const std::string& Name) const {
  return "[" + Name + "]\nDriver=PostgreSQL\nServername=" + FFolder + "\nPort=" + kPort +
         "\nDatabase=" + FDatabase + "\n";
}

std::string PostgresServer::Psql(const std::string& SQL) const {
  // -A and -t drop padding, headings and the row count, so "SELECT 1" returns "1" and a newline.
  return RunShellOrThrow(AsServerUser(Tool("psql") + " -X -q -A -t -v ON_ERROR_STOP=1 -h " +
                                      FFolder + " -p " + kPort + " -U postgres -d " + FDatabase +
                                      " -c " + ShellQuote(SQL)));
}

int PostgresServer::LoggedStatementsContaining(const std::string& Text) const {
  // pg_ctl appends to this log, so counts carry on across Restart; compare a count before and
  // after the requests under test.
  std::ifstream log(FFolder + "/server.log");
  int count = 0;
  for (std::string line; std::getline(log, line);)
    if (line.find(Text) != std::string::npos) ++count;
  return count;
}

}  // namespace tarvel::testing
