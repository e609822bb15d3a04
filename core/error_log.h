// The engine's error log. Every line is "<local time><label><text>", with
// the ten-character level labels, and is kept only when its level is at or
// below the configured one. Written from every connection thread at once;
// Open may also be called while requests run (a reload, a log rotation);
// Close only while no request is being served.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/log_descriptor.h"

namespace tarvel {

inline constexpr int32_t kLogError = 3;
inline constexpr int32_t kLogWarning = 4;
inline constexpr int32_t kLogInfo = 6;

class TErrorLog {
public:
  TErrorLog() = default;
  ~TErrorLog();
  TErrorLog(const TErrorLog&) = delete;
  TErrorLog& operator=(const TErrorLog&) = delete;

  // "-" is standard error, anything else a file opened for appending; a
  // file already open is opened again (after it was moved away, say).
  // Until Open succeeds (and after Close), lines go to standard error, so a
  // failure to start is never lost. Raises as OpenLogFile does, and then
  // keeps writing where it did.
  void Open(const std::string& FileName, int32_t Level);
  void Close();
  void Write(const std::string& Text, int32_t Level);

private:
  TLogDescriptor FFd{2};
  std::atomic<int32_t> FLevel{kLogInfo};
};

}  // namespace tarvel
