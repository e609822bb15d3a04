// Small static files kept in memory, so that answering one costs no read.
// The file is still opened and looked at for every request (that is how
// the document root is kept safe, and how a change is noticed): a copy is
// used only while the file's size, modification time and inode are those
// it was read with; otherwise it is read again.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "core/static_file.h"

namespace tarvel {

class TSmallFileCache {
public:
  // Files up to MaxFileSize bytes, at most Capacity bytes in all; a
  // MaxFileSize of 0 keeps nothing.
  TSmallFileCache(int32_t MaxFileSize, int32_t Capacity)
      : FMaxFileSize(static_cast<uint64_t>(MaxFileSize)), FCapacity(static_cast<uint64_t>(Capacity)) {}

  // The bytes of File (opened from Path); nothing when the file is too large
  // to keep or cannot be read. Shared: the copy may leave the cache while a
  // response still sends it.
  std::shared_ptr<const std::string> Contents(const std::string& Path, const TStaticFile& File);

private:
  struct TEntry {
    std::shared_ptr<const std::string> Data;
    int64_t Modified;
    uint64_t Inode;
  };
  void Keep(const std::string& Path, TEntry Entry);

  const uint64_t FMaxFileSize;
  const uint64_t FCapacity;
  std::shared_mutex FLock;  // guards FEntries, FOrder and FBytes
  std::unordered_map<std::string, TEntry> FEntries;
  std::deque<std::string> FOrder;  // paths, oldest first: the first to go when full
  uint64_t FBytes = 0;
};

}  // namespace tarvel
