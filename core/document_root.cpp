#include "core/document_root.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "rtl/exception.h"

namespace tarvel {

namespace {

std::string RealPath(const std::string& Path) {
  char buffer[PATH_MAX];
  return realpath(Path.c_str(), buffer) ? std::string(buffer) : std::string();
}

}  // namespace

TDocumentRoot::TDocumentRoot(const std::string& Folder) {
  std::string real = RealPath(Folder);
  FFolderFd = real.empty() ? -1 : open(real.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (FFolderFd < 0) throw Exception("Document root " + Folder + " is not a folder");
  FFolder = real == "/" ? real : real + "/";
}

TDocumentRoot::~TDocumentRoot() { close(FFolderFd); }

TResolvedDocument TDocumentRoot::Resolve(const std::string& Document,
                                         const std::vector<std::string>& Index) const {
  std::string relative = Document.substr(1);
  bool folderAsked = Document.back() == '/';
  TResolvedDocument result;
  TFound found = Find(relative.empty() ? "." : relative, result.Opened);
  if (found == TFound::Folder && !folderAsked) result.Kind = TResolvedDocument::DirectoryPath;
  if (found == TFound::RegularFile && !folderAsked) {
    result.Kind = TResolvedDocument::File;
    result.Path = FFolder + relative;
  }
  if (found != TFound::Folder || !folderAsked) return result;
  for (const std::string& name : Index) {
    if (Find(relative + name, result.Opened) != TFound::RegularFile) continue;
    result.Kind = TResolvedDocument::File;
    result.Path = FFolder + relative + name;
    break;
  }
  return result;
}

TDocumentRoot::TFound TDocumentRoot::Find(const std::string& Relative, TStaticFile& File) const {
  int fd = OpenBeneath(Relative);
  if (fd == -1) return FindByRealPath(Relative, File);
  return fd < 0 ? TFound::Nothing : Classify(fd, File);
}

TDocumentRoot::TFound TDocumentRoot::Classify(int Fd, TStaticFile& File) {
  struct stat info{};
  bool known = fstat(Fd, &info) == 0;
  if (known && S_ISREG(info.st_mode)) {
    int64_t modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    File.Take(Fd, static_cast<uint64_t>(info.st_size), modified, static_cast<uint64_t>(info.st_ino));
    return TFound::RegularFile;
  }
  close(Fd);
  return known && S_ISDIR(info.st_mode) ? TFound::Folder : TFound::Nothing;
}

int TDocumentRoot::OpenBeneath(const std::string& Relative) const {
  open_how how{};
  how.flags = static_cast<uint64_t>(DocumentOpenFlags());
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd = syscall(SYS_openat2, FFolderFd, Relative.c_str(), &how, sizeof how);
  if (fd >= 0) return static_cast<int>(fd);
  bool undecided = errno == EXDEV || errno == ELOOP || errno == ENOSYS || errno == EPERM || errno == EINVAL ||
                   errno == EAGAIN;
  return undecided ? -1 : -2;
}

TDocumentRoot::TFound TDocumentRoot::FindByRealPath(const std::string& Relative, TStaticFile& File) const {
  std::string real = RealPath(FFolder + Relative);
  bool inside = !real.empty() && (real + "/" == FFolder || real.compare(0, FFolder.size(), FFolder) == 0);
  int fd = inside ? open(real.c_str(), DocumentOpenFlags()) : -1;
  return fd < 0 ? TFound::Nothing : Classify(fd, File);
}

}  // namespace tarvel
