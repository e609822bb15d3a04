/*
 * Answers questions about a path with fresh POSIX status calls and turns local file times into
 * packed 32-bit numbers and back. Nothing is cached, so two calls in a row can disagree when the
 * file changes in between. The queries report failure as false or -1, while unpacking a number
 * raises on bad fields.
 */
#include "script/libs/file_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "script/libs/file_names.h"

namespace tarvel {

namespace {

// stat follows symbolic links, so a link is judged by its target and a dangling one counts as not
// existing.
bool Stat(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st;
  return Stat(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return Stat(path, st) && S_ISDIR(st.st_mode);
}

int32_t FileAge(const std::string& path) {
  struct stat st;
  if (!Stat(path, st) || S_ISDIR(st.st_mode)) return -1;
  struct tm t;
  // tm_year counts from 1900, so 80..207 is 1980..2107, the span that seven year bits can hold.
  if (!localtime_r(&st.st_mtime, &t) || t.tm_year < 80 || t.tm_year > 207) return -1;
  // 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 22639.
  uint32_t date = uint32_t(t.tm_year - 80) << 9 | uint32_t(t.tm_mon + 1) << 5 | uint32_t(t.tm_mday);
  uint32_t time = uint32_t(t.tm_hour) << 11 | uint32_t(t.tm_min) << 5 | uint32_t(t.tm_sec / 2);
  // From 2044 on the top bit is set and the result is negative, so callers must test for -1
  // itself. No packed time equals -1, since that would need month 15.
  return int32_t(date << 16 | time);
}

TDateTime FileDateToDateTime(int32_t packed) {
  // Unpacking unsigned keeps the sign of late dates out of the year. FileAge's -1 reads as month
  // 15 and so raises.
  uint32_t date = uint32_t(packed) >> 16, time = uint32_t(packed) & 0xFFFF;
  TDateTime day = EncodeDate(int(date >> 9) + 1980, int(date >> 5 & 15), int(date & 31));
  return day + EncodeTime(int(time >> 11), int(time >> 5 & 63), int(time & 31) * 2, 0);
}

int32_t FileGetAttr(const std::string& path) {
  struct stat st, link;
  if (!Stat(path, st)) return -1;
  int32_t attr = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
  if (::access(path.c_str(), W_OK) != 0) attr |= faReadOnly;
  std::string name = ExtractFileName(path);
  if (name.size() > 1 && name[0] == '.' && name != "..") attr |= faHidden;
  // lstat looks at the link itself, where the status above describes its target.
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) attr |= faSymLink;
  return attr;
}

}  // namespace tarvel
