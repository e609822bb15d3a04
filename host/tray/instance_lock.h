// The lock whose holder is the running copy of the host. The kernel drops it
// when the holder ends in any way, so a killed copy never leaves a stale lock
// behind (its socket may stay; the next holder replaces it).
#pragma once

#include <string>

namespace tarvel {

class TInstanceLock {
public:
  TInstanceLock() = default;
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // Takes the lock on FileName without waiting; false when another holder
  // has it or the file cannot be opened.
  bool TryAcquire(const std::string& FileName);
  bool Held() const { return FHandle >= 0; }
  void Release();

private:
  int FHandle = -1;
};

}  // namespace tarvel
