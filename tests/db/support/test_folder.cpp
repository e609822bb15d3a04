/*
 * Gives tests a uniquely named folder below /tmp that lasts as long as its object, and runs shell
 * commands with their output captured. RunShell reports the exit code and leaves the judgement to
 * its caller, while RunShellOrThrow builds on it and raises on anything but 0. Text put into a
 * command line goes through ShellQuote first.
 */
#include "tests/db/support/test_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>


namespace tarvel::testing {

TestFolder::TestFolder(std::string_view Prefix) {
  std::string pattern = "/tmp/" + std::string(Prefix) + "-XXXXXX";
  // mkdtemp replaces the six X characters in place, so pattern then holds the real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  FPath = pattern;
}

TestFolder::~TestFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

std::string TestFolder::Write(std::string_view Name, std::string_view Bytes) const {
  std::string name = Path(Name);
  std::filesystem::create_directories(std::filesystem::path(name).parent_path());
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << Bytes;
  if (!out) throw std::runtime_error("cannot write " + name);
  return name;
}

TCommandResult RunShell(const std::string& Command) {
  TCommandResult result;
  FILE* pipe = popen((Command + " 2>&1").c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run: " + Command);
  char buffer[4096];
  // Reads to the end before pclose; closing the pipe early could kill a command that is still
  // writing.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.Output.append(buffer, n);
  int status = pclose(pipe);
  // A shell ended by a signal has no exit code and gets -1, so it counts as failed.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string RunShellOrThrow(const std::string& Command) {
  TCommandResult result = RunShell(Command);
  if (result.ExitCode != 0)
    throw std::runtime_error("command failed (" + std::to_string(result.ExitCode) + "): " +
                             Command + "\n" + result.Output);
  return result.Output;
}

std::string ShellQuote(std::string_view Text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so each one closes the string, adds \' and opens
  // it again: it's becomes 'it'\''s'.
  for (char c : Text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Compiled in: the tests must find their data however they are started.
std::string LookupFixtureSql() { return std::string(TARVEL_TEST_SOURCE_DIR) + "/tests/db/data/lookup.sql"; }

}  // namespace tarvel::testing
