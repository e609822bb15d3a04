/*
 * Turns one finished request into one log line, either in the combined text layout or as a JSON
 * object, and writes it to the descriptor chosen by Open. The format is fixed at Open and applies
 * to each later Write. Without a descriptor, Write does nothing and skips the formatting.
 */
#include "core/access_log.h"

#include <unistd.h>

#include <cstdio>

#include "core/json_text.h"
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
  // The sign is taken before the offset is made positive, so hours and minutes divide cleanly:
  // -12600 seconds is -210 minutes, printed as -0330.
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  char text[48];
  std::snprintf(text, sizeof text, "[%02d/%s/%04d:%02d:%02d:%02d %c%02ld%02ld]", parts.tm_mday,
                kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min,
                parts.tm_sec, sign, offset / 60, offset % 60);
  return text;
}

std::string OrDash(std::string_view Text) { return Text.empty() ? "-" : EscapeLogField(Text); }

std::string IsoLocalTime(std::time_t When) {
  std::tm parts{};
  localtime_r(&When, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &parts);
  std::string iso = text;  // +hhmm, which ISO 8601 writes +hh:mm
  // Puts the colon before the last two digits: "+0200" becomes "+02:00".
  return iso.insert(iso.size() - 2, ":");
}

std::string OrNull(std::string_view Text) { return Text.empty() ? "null" : JsonString(Text); }

}  // namespace

std::string EscapeLogField(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (unsigned char c : Text) {
    // Escaping quotes and control characters keeps a field inside its quotes and on its line; a
    // quote becomes \x22. The backslash is escaped too, so a literal one cannot be taken for an
    // escape. Bytes from 0x80 up pass unchanged.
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

std::string FormatAccessJson(const TAccessEntry& Entry) {
  return "{\"time\":" + JsonString(IsoLocalTime(Entry.Time)) + ",\"remote\":" + OrNull(Entry.RemoteIP) +
         ",\"user\":" + OrNull(Entry.User) + ",\"request\":" + JsonString(Entry.RequestLine) +
         ",\"status\":" + std::to_string(Entry.Status) + ",\"bytes\":" + std::to_string(Entry.Bytes) +
         ",\"referer\":" + OrNull(Entry.Referer) + ",\"user_agent\":" + OrNull(Entry.UserAgent) + "}\n";
}

TAccessLog::~TAccessLog() { Close(); }

void TAccessLog::Open(const std::string& FileName, bool Json) {
  FJson = Json;
  // An empty name gives -1, which turns logging off, and "-" selects descriptor 1, standard
  // output.
  FFd.Point(FileName.empty() ? -1 : FileName == "-" ? 1 : OpenLogFile(FileName));
}

void TAccessLog::Close() { FFd.Close(); }

void TAccessLog::Write(const TAccessEntry& Entry) {
  int fd = FFd.Fd();
  if (fd >= 0) WriteLogLine(fd, FJson ? FormatAccessJson(Entry) : FormatAccessEntry(Entry));
}

}  // namespace tarvel
