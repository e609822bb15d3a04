// HTTP dates, written and read in the one form servers send.
#include "core/http_date.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// Each pair is checked in both directions. The times include zero, the leap day of 2000 and a
// second too late for a signed 32-bit number.
TEST(core_HttpDate, WritesAndReadsTheFixedForm) {
  struct {
    std::time_t Time;
    const char* Text;
  } cases[] = {
      {784111777, "Sun, 06 Nov 1994 08:49:37 GMT"},
      {0, "Thu, 01 Jan 1970 00:00:00 GMT"},
      {951782400, "Tue, 29 Feb 2000 00:00:00 GMT"},
      {4102444799, "Thu, 31 Dec 2099 23:59:59 GMT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HttpDate(c.Time), c.Text);
    EXPECT_EQ(ParseHttpDate(c.Text), c.Time) << c.Text;
  }
  // The first two name the same instant as the first case above, in the older RFC 850 and asctime
  // forms, and are still refused.
  for (const char* other : {"Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
                            "Sun, 06 Nov 1994 08:49:37 UTC", "Sun, 06 Xyz 1994 08:49:37 GMT",
                            "Sun, 36 Nov 1994 08:49:37 GMT", ""})
    EXPECT_FALSE(ParseHttpDate(other)) << other;
}

}  // namespace
}  // namespace tarvel
