// Small static files kept in memory, so that answering one costs no read,
// and answering one whole costs no response building either.
// The file is still looked at for every request (TDocumentRoot: that is
// how the document root is kept safe, and how a change is noticed): a copy
// is used only while the file's size, modification time and inode are
// those it was read with; otherwise it is read again. A version changed in the
// last two seconds is read for every request and not kept yet: a rewrite
// within one tick of the file system's clock would keep its time stamp.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "core/kept_file.h"
#include "core/static_file.h"

namespace tarvel {

class TSmallFileCache {
public:
  // Completes an entry just read (its validators and response) before it is
  // kept and shared.
  using TPrepare = std::function<void(TKeptFile&)>;

  // Files up to MaxFileSize bytes, at most Capacity bytes in all; a
  // MaxFileSize of 0 keeps nothing.
  TSmallFileCache(int32_t MaxFileSize, int32_t Capacity)
      : FMaxFileSize(static_cast<uint64_t>(MaxFileSize)), FCapacity(static_cast<uint64_t>(Capacity)) {}

  // The kept copy of File (opened from Path), read and prepared when there
  // is none of this version; nothing when the file is too large to keep or
  // cannot be read. Shared: the entry may leave the cache while a response
  // still sends it.
  std::shared_ptr<const TKeptFile> Find(const std::string& Path, const TStaticFile& File, const TPrepare& Prepare);

private:
  void Keep(const std::string& Path, std::shared_ptr<const TKeptFile> Entry);

  const uint64_t FMaxFileSize;
  const uint64_t FCapacity;
  std::shared_mutex FLock;  // guards FEntries, FOrder and FBytes
  std::unordered_map<std::string, std::shared_ptr<const TKeptFile>> FEntries;
  std::deque<std::string> FOrder;  // paths, oldest first: the first to go when full
  uint64_t FBytes = 0;
};

}  // namespace tarvel
