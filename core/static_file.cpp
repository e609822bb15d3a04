/*
 * Holds either an open descriptor or a note of where to open one later, and reads the file or
 * hands its descriptor on. Take and Defer set the state; ReadAll and Release go through Ensure,
 * which turns a deferred file into an open one. Close resets both forms.
 */
#include "core/static_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/document_root.h"
#include "rtl/exception.h"

namespace tarvel {

int DocumentOpenFlags() { return O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK; }

TStaticFile::~TStaticFile() { Close(); }

// The source loses its descriptor and root, so its destructor cannot close what now belongs here.
TStaticFile::TStaticFile(TStaticFile&& Other) noexcept
    : FFd(std::exchange(Other.FFd, -1)),
      FSize(Other.FSize),
      FModified(Other.FModified),
      FInode(Other.FInode),
      FRoot(std::exchange(Other.FRoot, nullptr)),
      FRelative(std::move(Other.FRelative)) {}

TStaticFile& TStaticFile::operator=(TStaticFile&& Other) noexcept {
  if (this != &Other) {
    Close();
    FFd = std::exchange(Other.FFd, -1);
    FSize = Other.FSize;
    FModified = Other.FModified;
    FInode = Other.FInode;
    FRoot = std::exchange(Other.FRoot, nullptr);
    FRelative = std::move(Other.FRelative);
  }
  return *this;
}

void TStaticFile::Take(int Fd, uint64_t Size, int64_t Modified, uint64_t Inode) {
  Close();
  FFd = Fd;
  FSize = Size;
  FModified = Modified;
  FInode = Inode;
}

void TStaticFile::Defer(const TDocumentRoot* Root, std::string Relative, uint64_t Size, int64_t Modified,
                        uint64_t Inode) {
  // Take must come first: its Close clears FRoot.
  Take(-1, Size, Modified, Inode);
  FRoot = Root;
  FRelative = std::move(Relative);
}

bool TStaticFile::Ensure() const {
  if (FFd >= 0 || !FRoot) return FFd >= 0;
  TStaticFile found;
  // Clearing FRoot allows one attempt only: after a failure, later calls return false without
  // looking again.
  const TDocumentRoot* root = std::exchange(FRoot, nullptr);
  if (!root->Reopen(FRelative, found)) return false;
  // Taken out of found, whose destructor would otherwise close it.
  FFd = std::exchange(found.FFd, -1);
  FSize = found.FSize;
  FModified = found.FModified;
  FInode = found.FInode;
  return true;
}

std::string TStaticFile::ReadAll() const {
  if (!Ensure()) throw Exception("Cannot read file: it is no longer there");
  std::string data(FSize, '\0');
  size_t done = 0;
  while (done < data.size()) {
    // A short read continues where it stopped: with 10 bytes wanted and 4 read, the next call asks
    // for 6 at offset 4.
    ssize_t n = pread(FFd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Exception(std::string("Cannot read file: ") + std::strerror(errno));
    if (n == 0) break;  // the file shrank meanwhile
    done += static_cast<size_t>(n);
  }
  data.resize(done);
  return data;
}

int TStaticFile::Release() {
  Ensure();
  return std::exchange(FFd, -1);
}

void TStaticFile::Close() {
  if (FFd >= 0) close(FFd);
  FFd = -1;
  FRoot = nullptr;
}

}  // namespace tarvel
