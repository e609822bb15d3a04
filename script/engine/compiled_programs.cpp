/*
 * Checks whether include files and data items still match what a compilation saw, and stores
 * compiled programs by recent use. A stamp pairs a file's content with its size, times and
 * identity, which later checks compare first. The store passes ownership: taking a program removes
 * it from the list, keeping one puts it in front, and trimming drops from the back.
 */
#include "script/engine/compiled_programs.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "script/engine/data_item.h"

namespace tarvel {

namespace {

// A write this close to (or after) the moment a file was read may share
// its time stamp with the content that was read.
constexpr int64_t kStampGranularityNs = 2'000'000'000;

int64_t Nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool ReadContent(const std::string& file, std::string& content) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reaching the end of the file does not set badbit, so an empty file still counts as read.
  return !in.bad();
}

}  // namespace

// --- TIncludeStamp ----------------------------------------------------------------

bool TIncludeStamp::Take(const std::string& file, std::string content) {
  struct stat st{};
  if (::stat(file.c_str(), &st) != 0) return false;
  File = file;
  Content = std::move(content);
  Size = st.st_size;
  Modified = st.st_mtim;
  Device = st.st_dev;
  Inode = st.st_ino;
  clock_gettime(CLOCK_REALTIME, &ReadAt);
  return true;
}

bool TIncludeStamp::Unchanged() const {
  struct stat st{};
  if (::stat(File.c_str(), &st) != 0) return false;
  if (st.st_size != Size || !SameTime(st.st_mtim, Modified) || st.st_dev != Device || st.st_ino != Inode)
    return false;
  // Modified at 10 s and noted at 13 s, 12 < 13 settles it without reading; noted at 12 s, the
  // content is compared.
  if (Nanoseconds(Modified) + kStampGranularityNs < Nanoseconds(ReadAt)) return true;
  std::string now;
  return ReadContent(File, now) && now == Content;
}

// --- TCompiledProgram -----------------------------------------------------------------

bool TCompiledProgram::ItemsAsCompiled(const TDataItemTable& items) const {
  if (items.Count() != static_cast<int>(ItemsAfterCompile.size())) return false;
  for (int i = 0; i < items.Count(); ++i)
    if (items.At(i) != ItemsAfterCompile[size_t(i)]) return false;
  // The pointers in Constants are followed only now, after the loop has found the same addresses
  // in the table.
  return std::all_of(Constants.begin(), Constants.end(),
                     [](const auto& c) { return c.first->Value == c.second; });
}

// --- TCompiledPrograms ----------------------------------------------------------------

void TCompiledPrograms::SetCapacity(int capacity) {
  // SetKeptPrograms passes its count less one, so a count of 0 arrives as -1 and becomes 0.
  Capacity_ = std::max(capacity, 0);
  Trim();
}

std::unique_ptr<TCompiledProgram> TCompiledPrograms::Take(const TProgramKey& key) {
  for (auto it = Kept_.begin(); it != Kept_.end(); ++it) {
    if ((*it)->Key != key) continue;
    std::unique_ptr<TCompiledProgram> program = std::move(*it);
    Kept_.erase(it);
    return program;
  }
  return nullptr;
}

void TCompiledPrograms::Keep(std::unique_ptr<TCompiledProgram> program) {
  // Holds any older program of this key until the function returns, then frees it. With capacity 0
  // the new one is dropped at once too.
  std::unique_ptr<TCompiledProgram> same = Take(program->Key);
  Kept_.push_front(std::move(program));
  Trim();
}

void TCompiledPrograms::Trim() {
  while (static_cast<int>(Kept_.size()) > Capacity_) Kept_.pop_back();
}

}  // namespace tarvel
