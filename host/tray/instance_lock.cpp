#include "host/tray/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarvel {

TInstanceLock::~TInstanceLock() { Release(); }

bool TInstanceLock::TryAcquire(const std::string& FileName) {
  Release();
  // O_NOFOLLOW: a link planted in place of the lock file is refused, not followed.
  int handle = open(FileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (handle < 0) return false;
  if (flock(handle, LOCK_EX | LOCK_NB) != 0) {
    close(handle);
    return false;
  }
  FHandle = handle;
  return true;
}

void TInstanceLock::Release() {
  if (FHandle < 0) return;
  close(FHandle);
  FHandle = -1;
}

}  // namespace tarvel
