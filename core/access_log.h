// The access log, one line per answered request in the Combined Log Format:
//   host - user [time] "request line" status bytes "referer" "user agent"
// or, for log processors, as one JSON object per line. Fields that come
// from the client are escaped, so a request can never forge a line or
// break a field's quoting.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "core/log_descriptor.h"

namespace tarvel {

struct TAccessEntry {
  std::string RemoteIP;
  std::string User;         // the verified user name; empty gives "-"
  std::string RequestLine;  // method, request-target and version
  int Status = 0;
  uint64_t Bytes = 0;       // body bytes sent; 0 gives "-"
  std::string Referer;
  std::string UserAgent;
  std::time_t Time = 0;
};

// Quote, backslash and control bytes (below 0x20, and 0x7F) become \xHH.
std::string EscapeLogField(std::string_view Text);
std::string FormatAccessEntry(const TAccessEntry& Entry);
// {"time":"2026-01-31T13:45:00+01:00","remote":...,"user":...,"request":...,
//  "status":200,"bytes":123,"referer":...,"user_agent":...}; absent text is null.
std::string FormatAccessJson(const TAccessEntry& Entry);

class TAccessLog {
public:
  TAccessLog() = default;
  ~TAccessLog();
  TAccessLog(const TAccessLog&) = delete;
  TAccessLog& operator=(const TAccessLog&) = delete;

  // Empty: no access log; "-": standard output; anything else a file opened
  // for appending, again when it is open already. May be called while
  // requests are logged. Raises as OpenLogFile does.
  void Open(const std::string& FileName, bool Json = false);
  void Close();
  bool Enabled() const { return FFd.Fd() >= 0; }
  void Write(const TAccessEntry& Entry);

private:
  TLogDescriptor FFd{-1};
  std::atomic<bool> FJson{false};
};

}  // namespace tarvel
