/*
 * Maps a Document path to a regular file inside the root folder. Resolve asks Find for the path
 * itself and, for a folder, for each index name in turn. Find first compares a remembered identity
 * with a fresh stat; failing that, Open goes through the kernel's confined lookup and falls back
 * to comparing real paths. Small files found by Open are remembered for the next request, under a
 * lock that lets lookups run side by side.
 */
#include "core/document_root.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "rtl/exception.h"

namespace tarvel {

namespace {

std::string RealPath(const std::string& Path) {
  char buffer[PATH_MAX];
  return realpath(Path.c_str(), buffer) ? std::string(buffer) : std::string();
}

}  // namespace

TDocumentRoot::TDocumentRoot(const std::string& Folder, int32_t KnownFileSize)
    : FKnownFileSize(KnownFileSize > 0 ? static_cast<uint64_t>(KnownFileSize) : 0) {
  std::string real = RealPath(Folder);
  FFolderFd = real.empty() ? -1 : open(real.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (FFolderFd < 0) throw Exception("Document root " + Folder + " is not a folder");
  // The closing slash matters to the prefix test in FindByRealPath: with "/srv/www/" a file in
  // "/srv/www2" does not match.
  FFolder = real == "/" ? real : real + "/";
}

TDocumentRoot::~TDocumentRoot() { close(FFolderFd); }

TResolvedDocument TDocumentRoot::Resolve(const std::string& Document,
                                         const std::vector<std::string>& Index) const {
  // Document must not be empty and must start with "/", as DecodeDocumentPath ensures. "/docs/"
  // becomes "docs/", to which an index name can be appended directly.
  std::string relative = Document.substr(1);
  bool folderAsked = Document.back() == '/';
  TResolvedDocument result;
  // The root itself leaves an empty path, which the kernel would reject, so "." stands in for it.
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

namespace {

// Paths remembered at most; a site with more files starts again.
constexpr size_t kKnownFiles = 4096;

int64_t Nanoseconds(const timespec& Time) { return static_cast<int64_t>(Time.tv_sec) * 1000000000 + Time.tv_nsec; }

}  // namespace

TDocumentRoot::TIdentity TDocumentRoot::IdentityOf(const struct stat& Info) {
  return {static_cast<uint64_t>(Info.st_dev), static_cast<uint64_t>(Info.st_ino), static_cast<uint64_t>(Info.st_size),
          Nanoseconds(Info.st_mtim), Nanoseconds(Info.st_ctim)};
}

bool TDocumentRoot::Reopen(const std::string& Relative, TStaticFile& File) const {
  return Open(Relative, File) == TFound::RegularFile;
}

TDocumentRoot::TFound TDocumentRoot::Find(const std::string& Relative, TStaticFile& File) const {
  return FindKnown(Relative, File) ? TFound::RegularFile : Open(Relative, File);
}

bool TDocumentRoot::FindKnown(const std::string& Relative, TStaticFile& File) const {
  TIdentity known;
  {
    std::shared_lock<std::shared_mutex> hold(FKnownLock);
    auto it = FKnown.find(Relative);
    if (it == FKnown.end()) return false;
    // Copied out so that the stat below runs without the lock.
    known = it->second;
  }
  struct stat info{};
  if (fstatat(FFolderFd, Relative.c_str(), &info, 0) != 0 || !S_ISREG(info.st_mode)) return false;
  const TIdentity now = IdentityOf(info);
  // A changed file is no error: Find goes on to Open, which checks the path anew and overwrites
  // the old entry if the file is still small enough.
  if (!(now == known)) return false;
  File.Defer(this, Relative, now.Size, now.Modified, now.Inode);
  return true;
}

TDocumentRoot::TFound TDocumentRoot::Open(const std::string& Relative, TStaticFile& File) const {
  TIdentity identity;
  int fd = OpenBeneath(Relative);
  // Only -1 asks for the second lookup; -2 is a final answer.
  TFound found = fd == -1   ? FindByRealPath(Relative, File, identity)
                 : fd < 0 ? TFound::Nothing
                          : Classify(fd, File, identity);
  if (found == TFound::RegularFile && identity.Size <= FKnownFileSize) Remember(Relative, identity);
  return found;
}

void TDocumentRoot::Remember(const std::string& Relative, const TIdentity& Identity) const {
  std::unique_lock<std::shared_mutex> hold(FKnownLock);
  // Only a new path empties a full table; refreshing a known one doesn't make it grow. The 4097th
  // distinct path is thus stored alone.
  if (FKnown.size() >= kKnownFiles && !FKnown.contains(Relative)) FKnown.clear();
  FKnown[Relative] = Identity;
}

// Takes over Fd: a regular file passes it to File, anything else has it closed here. The identity
// comes from the open descriptor, so it describes the very file that was opened.
TDocumentRoot::TFound TDocumentRoot::Classify(int Fd, TStaticFile& File, TIdentity& Identity) {
  struct stat info{};
  bool known = fstat(Fd, &info) == 0;
  if (known && S_ISREG(info.st_mode)) {
    Identity = IdentityOf(info);
    File.Take(Fd, Identity.Size, Identity.Modified, Identity.Inode);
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
  // These errors don't prove the file absent: EXDEV also comes from an absolute link that leads
  // back inside, ENOSYS from a kernel without the call, EAGAIN from a rename during the lookup.
  // Others, such as ENOENT, settle the matter without a second lookup.
  bool undecided = errno == EXDEV || errno == ELOOP || errno == ENOSYS || errno == EPERM || errno == EINVAL ||
                   errno == EAGAIN;
  return undecided ? -1 : -2;
}

TDocumentRoot::TFound TDocumentRoot::FindByRealPath(const std::string& Relative, TStaticFile& File,
                                                    TIdentity& Identity) const {
  std::string real = RealPath(FFolder + Relative);
  // The first comparison admits the root itself, whose real path lacks the closing slash:
  // "/srv/www" + "/" equals FFolder.
  bool inside = !real.empty() && (real + "/" == FFolder || real.compare(0, FFolder.size(), FFolder) == 0);
  int fd = inside ? open(real.c_str(), DocumentOpenFlags()) : -1;
  return fd < 0 ? TFound::Nothing : Classify(fd, File, Identity);
}

}  // namespace tarvel
