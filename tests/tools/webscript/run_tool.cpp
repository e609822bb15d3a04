/*
 * Forks the tool with its three standard streams on temporary files, waits for it to end, then
 * reads back what it wrote. With files instead of pipes the parent can sit in waitpid however much
 * the child writes, since there is no pipe buffer to fill up. The files are made before the fork,
 * so the child can open them by path.
 */
#include "run_tool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tarvel::testing {

namespace {

// A temporary file that is removed with the object.
class TTempFile {
public:
  explicit TTempFile(const std::string& contents = "") {
    char name[] = "/tmp/webscript_run_XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    Path = name;
    if (!contents.empty() && ::write(fd, contents.data(), contents.size()) != ssize_t(contents.size()))
      throw std::runtime_error("write failed");
    ::close(fd);
  }
  ~TTempFile() { std::remove(Path.c_str()); }
  std::string Read() const {
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string Path;
};

[[noreturn]] void ExecChild(const std::vector<std::string>& args, const std::string& workDir, const TTempFile& in,
                            const TTempFile& out, const TTempFile& err) {
  // The /tmp paths are absolute, so the opens below still work after the change of folder. _exit
  // skips destructors, so the child does not delete files the parent has yet to read.
  if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) ::_exit(126);
  ::dup2(::open(in.Path.c_str(), O_RDONLY), 0);
  ::dup2(::open(out.Path.c_str(), O_WRONLY), 1);
  ::dup2(::open(err.Path.c_str(), O_WRONLY), 2);
  std::vector<char*> argv;
  static std::string program = WEBSCRIPT_BIN;
  argv.push_back(program.data());
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

}  // namespace

TToolRun RunWebscript(const std::vector<std::string>& args, const std::string& stdinText, const std::string& workDir) {
  TTempFile in(stdinText), out, err;
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) ExecChild(args, workDir, in, out, err);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A program killed by a signal gives -1; 126 and 127 come from ExecChild itself.
  return TToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, out.Read(), err.Read()};
}

}  // namespace tarvel::testing
