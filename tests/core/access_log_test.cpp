/*
 * Fixes the exact text of the access log: how client text is escaped, the combined line and the
 * JSON line. Entries are filled by hand and formatted directly, without a server. Times come out
 * in the process's time zone, so the formatting tests set TZ and call tzset first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/access_log.h"

namespace tarvel {
namespace {

TEST(core_AccessLog, ClientTextCannotBreakOutOfItsField) {
  // Quotes, backslashes and control bytes become \xHH, while UTF-8 bytes pass unchanged. The nul
  // row states its length of 8, since a plain literal would end at the zero byte.
  struct {
    std::string In, Out;
  } cases[] = {
      {"plain text", "plain text"},
      {"say \"hi\"", "say \\x22hi\\x22"},
      {"back\\slash", "back\\x5Cslash"},
      {"line\r\nbreak", "line\\x0D\\x0Abreak"},
      {std::string("nul\0tab\t", 8), "nul\\x00tab\\x09"},
      {"del\x7f", "del\\x7F"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeLogField(c.In), c.Out);
}

TEST(core_AccessLog, LinesFollowTheCombinedLogFormat) {
  setenv("TZ", "UTC", 1);
  tzset();
  TAccessEntry entry;
  entry.RemoteIP = "127.0.0.1";
  entry.RequestLine = "GET /a\"b HTTP/1.1";
  entry.Status = 404;
  entry.Time = 971185536;  // 10 Oct 2000 13:45:36 UTC
  // User, size, referer and agent are not set yet, and each shows as "-".
  EXPECT_EQ(FormatAccessEntry(entry),
            "127.0.0.1 - - [10/Oct/2000:13:45:36 +0000] \"GET /a\\x22b HTTP/1.1\" 404 - \"-\" \"-\"\n");
  entry.User = "alice";
  entry.Bytes = 2326;
  entry.Referer = "http://x/";
  entry.UserAgent = "curl/8";
  EXPECT_EQ(FormatAccessEntry(entry),
            "127.0.0.1 - alice [10/Oct/2000:13:45:36 +0000] \"GET /a\\x22b HTTP/1.1\" 404 2326 "
            "\"http://x/\" \"curl/8\"\n");
}

TEST(core_AccessLog, JsonLinesAreOneObjectEachWithClientTextEscaped) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  TAccessEntry entry;
  entry.RemoteIP = "::1";
  entry.RequestLine = "GET /a\"b\\c\n HTTP/1.1";
  entry.Status = 200;
  entry.Bytes = 12;
  entry.UserAgent = std::string("x\0\x7f\xc3\xa9", 5);
  entry.Time = 971185536;  // 10 Oct 2000 15:45:36 in Berlin (summer time)
  EXPECT_EQ(FormatAccessJson(entry),
            "{\"time\":\"2000-10-10T15:45:36+02:00\",\"remote\":\"::1\",\"user\":null,"
            "\"request\":\"GET /a\\\"b\\\\c\\u000a HTTP/1.1\",\"status\":200,\"bytes\":12,\"referer\":null,"
            "\"user_agent\":\"x\\u0000\\u007f\xc3\xa9\"}\n");
  // TZ belongs to the whole process, so later tests would otherwise inherit Berlin time.
  setenv("TZ", "UTC", 1);
  tzset();
}

}  // namespace
}  // namespace tarvel
