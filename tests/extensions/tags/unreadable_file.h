// A regular file that this process cannot open for reading, for the tests
// of an include that fails.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace tarvel {

// Locked (an existing file) with its mode set to 000, when that stops this
// process. Root is not stopped by mode bits, so it gets a write-only kernel
// setting instead, where there is one; otherwise nothing.
inline std::optional<std::string> UnreadableFile(const std::string& Locked) {
  std::error_code ec;
  std::filesystem::permissions(Locked, std::filesystem::perms::none, ec);
  for (const std::string& name : {Locked, std::string("/proc/sys/vm/compact_memory")})
    if (std::filesystem::is_regular_file(name, ec) && !std::ifstream(name)) return name;
  return std::nullopt;
}

}  // namespace tarvel
