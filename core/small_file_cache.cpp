#include "core/small_file_cache.h"

#include <mutex>

namespace tarvel {

std::shared_ptr<const std::string> TSmallFileCache::Contents(const std::string& Path, const TStaticFile& File) {
  if (File.Size() > FMaxFileSize || File.Size() > FCapacity) return nullptr;
  {
    std::shared_lock<std::shared_mutex> hold(FLock);
    auto it = FEntries.find(Path);
    if (it != FEntries.end() && it->second.Data->size() == File.Size() && it->second.Modified == File.Modified() &&
        it->second.Inode == File.Inode())
      return it->second.Data;
  }
  std::shared_ptr<const std::string> data;
  try {
    data = std::make_shared<const std::string>(File.ReadAll());
  } catch (const std::exception&) {
    return nullptr;  // sent from the descriptor instead, which reports the failure
  }
  // A file that changed while it was read is not kept under the old version.
  if (data->size() != File.Size()) return nullptr;
  Keep(Path, {data, File.Modified(), File.Inode()});
  return data;
}

void TSmallFileCache::Keep(const std::string& Path, TEntry Entry) {
  std::unique_lock<std::shared_mutex> hold(FLock);
  auto found = FEntries.find(Path);
  if (found != FEntries.end()) {
    FBytes -= found->second.Data->size();
    FBytes += Entry.Data->size();
    found->second = std::move(Entry);
  } else {
    FBytes += Entry.Data->size();
    FEntries.emplace(Path, std::move(Entry));
    FOrder.push_back(Path);
  }
  while (FBytes > FCapacity && !FOrder.empty()) {
    auto oldest = FEntries.find(FOrder.front());
    FOrder.pop_front();
    if (oldest == FEntries.end()) continue;
    FBytes -= oldest->second.Data->size();
    FEntries.erase(oldest);
  }
}

}  // namespace tarvel
