// The script page extension's own settings: the [trvs] section of
// conf/httpd.conf, read once per module instance at its first request (the
// server root is known only then).
#pragma once

#include <cstdint>
#include <string>

namespace tarvel {

class TkvCustomIniFile;

struct TtrvsSettings {
  // ObjectLibraries=1 gives page scripts the object libraries.
  bool ObjectLibraries = false;
  // Seconds a page's script may run; 0 lets it run without limit.
  uint32_t Timeout = 0;
  // Bytes one string or array of a page's run may hold; the key counts
  // megabytes; 0 sets no cap.
  uint64_t MaxMemory = uint64_t{256} << 20;
  // HideSource=1 answers a page that does not compile with a generic 500
  // instead of its source.
  bool HideSource = false;
  // Compiled pages each module instance keeps for reuse; 0 compiles every
  // page on every request.
  uint32_t CompiledPages = 8;
};

// Keys that are absent, or negative numbers, keep the defaults above.
TtrvsSettings ReadTrvsSettings(TkvCustomIniFile& Ini);
// ServerRoot ends with "/". A configuration file that cannot be read raises
// the reader's error.
TtrvsSettings LoadTrvsSettings(const std::string& ServerRoot);

}  // namespace tarvel
