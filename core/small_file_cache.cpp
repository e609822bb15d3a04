#include "core/small_file_cache.h"

#include <chrono>
#include <mutex>

namespace tarvel {

namespace {

// A file changed this recently may change again within the same tick of the
// file system's clock, keeping its size and time stamp: such a version is
// read for each request and kept only once it has settled.
constexpr std::chrono::seconds kSettling{2};

bool Settled(const TStaticFile& File) {
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return now.count() - File.Modified() >= std::chrono::nanoseconds(kSettling).count();
}

}  // namespace

std::shared_ptr<const TKeptFile> TSmallFileCache::Find(const std::string& Path, const TStaticFile& File,
                                                       const TPrepare& Prepare) {
  if (File.Size() > FMaxFileSize || File.Size() > FCapacity) return nullptr;
  {
    std::shared_lock<std::shared_mutex> hold(FLock);
    auto it = FEntries.find(Path);
    if (it != FEntries.end()) {
      const TKeptFile& kept = *it->second;
      if (kept.Data->size() == File.Size() && kept.Modified == File.Modified() && kept.Inode == File.Inode())
        return it->second;
    }
  }
  auto entry = std::make_shared<TKeptFile>();
  try {
    entry->Data = std::make_shared<const std::string>(File.ReadAll());
  } catch (const std::exception&) {
    return nullptr;  // sent from the descriptor instead, which reports the failure
  }
  // A file that changed while it was read is not kept under the old version.
  if (entry->Data->size() != File.Size()) return nullptr;
  entry->Modified = File.Modified();
  entry->Inode = File.Inode();
  if (Prepare) Prepare(*entry);
  if (Settled(File)) Keep(Path, entry);
  return entry;
}

void TSmallFileCache::Keep(const std::string& Path, std::shared_ptr<const TKeptFile> Entry) {
  std::unique_lock<std::shared_mutex> hold(FLock);
  auto found = FEntries.find(Path);
  if (found != FEntries.end()) {
    FBytes -= found->second->Data->size();
    FBytes += Entry->Data->size();
    found->second = std::move(Entry);
  } else {
    FBytes += Entry->Data->size();
    FEntries.emplace(Path, std::move(Entry));
    FOrder.push_back(Path);
  }
  while (FBytes > FCapacity && !FOrder.empty()) {
    auto oldest = FEntries.find(FOrder.front());
    FOrder.pop_front();
    if (oldest == FEntries.end()) continue;
    FBytes -= oldest->second->Data->size();
    FEntries.erase(oldest);
  }
}

}  // namespace tarvel
