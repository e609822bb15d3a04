// Private temporary folders and the few shell commands the database tests
// run (sqlite3, initdb, pg_ctl, psql).
#pragma once

#include <string>
#include <string_view>

namespace tarvel::testing {

class TestFolder {
public:
  explicit TestFolder(std::string_view Prefix = "tarvel-db");
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // The folder itself, without a trailing "/".
  const std::string& Path() const { return FPath; }
  std::string Path(std::string_view Name) const { return FPath + "/" + std::string(Name); }
  // Writes Bytes to Name below the folder (creating folders on the way).
  std::string Write(std::string_view Name, std::string_view Bytes) const;

private:
  std::string FPath;
};

struct TCommandResult {
  int ExitCode = -1;
  std::string Output;  // standard output and standard error together
};

// Runs a /bin/sh command line.
TCommandResult RunShell(const std::string& Command);
// Runs it and raises std::runtime_error with its output when it fails.
std::string RunShellOrThrow(const std::string& Command);
// Single-quotes Text for /bin/sh.
std::string ShellQuote(std::string_view Text);

// The SQL file that creates the lookup tests' tables.
std::string LookupFixtureSql();

}  // namespace tarvel::testing
