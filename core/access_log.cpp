#include "core/access_log.h"

#include <unistd.h>

#include <cstdio>

#include "core/log_file.h"

namespace tarvel {

namespace {

// Month names are fixed by the format, whatever the locale says.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string CommonLogTime(std::time_t When) {
  std::tm parts{};
  localtime_r(&When, &parts);
  long offset = parts.tm_gmtoff / 60;
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  char text[48];
  std::snprintf(text, sizeof text, "[%02d/%s/%04d:%02d:%02d:%02d %c%02ld%02ld]", parts.tm_mday,
                kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min,
                parts.tm_sec, sign, offset / 60, offset % 60);
  return text;
}

std::string OrDash(std::string_view Text) { return Text.empty() ? "-" : EscapeLogField(Text); }

}  // namespace

std::string EscapeLogField(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (unsigned char c : Text) {
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string FormatAccessEntry(const TAccessEntry& Entry) {
  std::string line = OrDash(Entry.RemoteIP) + " - " + OrDash(Entry.User) + " " +
                     CommonLogTime(Entry.Time) + " \"" + EscapeLogField(Entry.RequestLine) + "\" " +
                     std::to_string(Entry.Status) + " " +
                     (Entry.Bytes ? std::to_string(Entry.Bytes) : "-");
  line += " \"" + OrDash(Entry.Referer) + "\" \"" + OrDash(Entry.UserAgent) + "\"\n";
  return line;
}

TAccessLog::~TAccessLog() { Close(); }

void TAccessLog::Open(const std::string& FileName) {
  FFd.Point(FileName.empty() ? -1 : FileName == "-" ? 1 : OpenLogFile(FileName));
}

void TAccessLog::Close() { FFd.Close(); }

void TAccessLog::Write(const TAccessEntry& Entry) {
  int fd = FFd.Fd();
  if (fd >= 0) WriteLogLine(fd, FormatAccessEntry(Entry));
}

}  // namespace tarvel
