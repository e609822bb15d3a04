// What the file library reports about files: existence, the MS-DOS packed
// date and time, and attribute bits.
#pragma once

#include <cstdint>
#include <string>

#include "rtl/date_time.h"

namespace tarvel {

bool FileExists(const std::string& path);       // a folder does not count
bool DirectoryExists(const std::string& path);

// The last-write time (local) packed as an MS-DOS date and time: the date
// ((year - 1980) << 9 | month << 5 | day) in the high 16 bits, the time
// (hour << 11 | minute << 5 | second / 2) in the low ones. -1 for no such
// file, a folder, or a time outside 1980..2107.
int32_t FileAge(const std::string& path);
// Raises EConvertError "Invalid argument to date encode" / "... time
// encode" for fields out of range.
TDateTime FileDateToDateTime(int32_t packed);

// Attribute bits in the classic file-system layout: 0x01 read-only (not
// writable by this process), 0x02 hidden (a name beginning with "."), 0x10
// folder, 0x20 archive (every plain file), 0x400 symbolic link. -1 when the
// path does not exist.
inline constexpr int32_t faReadOnly = 0x01, faHidden = 0x02, faDirectory = 0x10, faArchive = 0x20,
                         faSymLink = 0x400;
int32_t FileGetAttr(const std::string& path);

}  // namespace tarvel
