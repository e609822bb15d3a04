/*
 * Checks the small records shared between core and extensions on their own, with no engine or
 * network: what a response derives from its status code and body, how the server passes on log
 * entries and labels them, and how a session stores values.
 */
#include <gtest/gtest.h>

#include "framework/core_contract/records.h"

namespace tarvel {
namespace {

// Texts are compared letter for letter, so the table fixes spelling and case too. A code can be
// valid in HTTP, as 100 and 402 are, and still be unknown here.
TEST(Records, StatusTableGivesEveryListedTextAndUnknownOtherwise) {
  struct Case {
    int32_t code;
    const char* text;
  };
  const Case cases[] = {
      {200, "OK"},
      {203, "Non-authoritative Information"},
      {302, "Moved Temporarily"},
      {403, "Forbidden"},
      {405, "Method not allowed"},
      {413, "Request Entity To Long"},
      {414, "Request-URI Too Long. 256 Chars max"},
      {500, "Internal Server Error"},
      {504, "Gateway timeout"},
      {505, "HTTP version not supported"},
      {100, "Unknown Response Code"},
      {299, "Unknown Response Code"},
      {402, "Unknown Response Code"},
      {-1, "Unknown Response Code"},
  };
  for (const Case& c : cases) {
    TIdHTTPResponseInfo response;
    response.SetResponseNo(c.code);
    EXPECT_EQ(response.ResponseNo, c.code);
    EXPECT_EQ(response.ResponseText, c.text) << "code " << c.code;
  }
}

TEST(Records, ContentLengthCountsBytes) {
  TIdHTTPResponseInfo response;
  // \xE9 is one byte, which gives 5; the same letter in UTF-8 would give 6.
  response.SetContentText("h\xE9llo");
  EXPECT_EQ(response.ContentLength, 5);
  // The explicit length 3 is needed, as a string built from the bare literal would end at the zero
  // byte.
  response.SetContentText(std::string("a\0b", 3));
  EXPECT_EQ(response.ContentLength, 3);
  response.SetContentText("");
  EXPECT_EQ(response.ContentLength, 0);
}

TEST(Records, LogReachesTheHandlerOrNothing) {
  TIdHTTPServer server;
  server.Log("nobody listens", 7);  // no handler: nothing happens
  std::string seen;
  server.OnLog = [&](const std::string& text, int32_t level) { seen = text + "@" + std::to_string(level); };
  server.Log("hello", 7);
  EXPECT_EQ(seen, "hello@7");
}

TEST(Records, LogLabelsAreTenCharacters) {
  const char* expected[] = {" [emerg]  ", " [alert]  ", " [crit]   ", " [error]  ", " [warn]   ",
                            " [notice] ", " [info]   ", " [debug]  ", "          "};
  for (int level = 0; level <= 8; ++level) {
    EXPECT_EQ(LogLevelLabel(level), expected[level]);
    EXPECT_EQ(LogLevelLabel(level).size(), 10u);
  }
  // Levels outside 0 to 7, negative ones included, get the blank label, so the text after it keeps
  // its column.
  EXPECT_EQ(LogLevelLabel(-3), expected[8]);
}

TEST(Records, SessionValuesFollowTheNameValueRules) {
  TIdHTTPSession session;
  session.WriteValue("Count", "1");
  EXPECT_EQ(session.ReadValue("count"), "1");
  // Names ignore case, so this reaches the entry written as "Count", and the empty value removes
  // it.
  session.WriteValue("COUNT", "");
  EXPECT_EQ(session.Content().Count(), 0);
}

}  // namespace
}  // namespace tarvel
