/*
 * Opens log files, writes lines to them with plain system calls, and places relative file names
 * below a root.
 */
#include "core/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "rtl/exception.h"

namespace tarvel {

int OpenLogFile(const std::string& FileName) {
  std::string::size_type slash = FileName.rfind('/');
  // The result is ignored because the folder usually exists; a real problem makes open fail next.
  // Only the last level is created: for "a/b/x.log", "a" must exist.
  if (slash != std::string::npos && slash > 0) mkdir(FileName.substr(0, slash).c_str(), 0755);
  int fd = open(FileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw Exception("Cannot open log file " + FileName + ": " + std::strerror(errno));
  return fd;
}

void WriteLogLine(int Fd, std::string_view Line) {
  while (!Line.empty()) {
    ssize_t n = write(Fd, Line.data(), Line.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // After a partial write, the loop goes on with the bytes not yet written.
    Line.remove_prefix(static_cast<size_t>(n));
  }
}

std::string BelowRoot(const std::string& Root, const std::string& FileName) {
  if (FileName.empty() || FileName[0] == '/') return FileName;
  return Root + FileName;
}

}  // namespace tarvel
