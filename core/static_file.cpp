#include "core/static_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "rtl/exception.h"

namespace tarvel {

int DocumentOpenFlags() { return O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK; }

TStaticFile::~TStaticFile() { Close(); }

TStaticFile::TStaticFile(TStaticFile&& Other) noexcept
    : FFd(std::exchange(Other.FFd, -1)), FSize(Other.FSize), FModified(Other.FModified), FInode(Other.FInode) {}

TStaticFile& TStaticFile::operator=(TStaticFile&& Other) noexcept {
  if (this != &Other) {
    Close();
    FFd = std::exchange(Other.FFd, -1);
    FSize = Other.FSize;
    FModified = Other.FModified;
    FInode = Other.FInode;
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

std::string TStaticFile::ReadAll() const {
  std::string data(FSize, '\0');
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = pread(FFd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Exception(std::string("Cannot read file: ") + std::strerror(errno));
    if (n == 0) break;  // the file shrank meanwhile
    done += static_cast<size_t>(n);
  }
  data.resize(done);
  return data;
}

int TStaticFile::Release() { return std::exchange(FFd, -1); }

void TStaticFile::Close() {
  if (FFd >= 0) close(FFd);
  FFd = -1;
}

}  // namespace tarvel
