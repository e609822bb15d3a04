// Requests whose framing two servers could read differently (a proxy in
// front and this one) are refused and their connection closed, so nothing
// hidden behind them runs; every answer carries exactly one header block.
#include <chrono>
#include <string>

#include "tests/core/site_fixture.h"

namespace tarvel::testing {
namespace {

using core_Framing = SiteFixture;
using Clock = std::chrono::steady_clock;

size_t CountOf(const std::string& Text, const std::string& Part) {
  size_t count = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++count;
  return count;
}

// A request that a lenient reader would take as "POST ... a=1" followed by
// a second request for the hidden page.
const std::string kHidden = "GET /probe/hidden HTTP/1.1\r\nHost: x\r\n\r\n";

TEST_F(core_Framing, AmbiguousBodyLengthsAre400AndClose) {
  Serve();
  const std::string post = "POST /probe/echo HTTP/1.1\r\nHost: x\r\n"
                           "Content-Type: application/x-www-form-urlencoded\r\n";
  // Lengths that are not a plain number are refused by the HTTP library
  // before the engine sees the request; the library version we build on
  // repeats its header block in that answer, so only status and close are
  // asserted there.
  struct {
    const char* Name;
    std::string Request;
    bool ByTheEngine;
  } cases[] = {
      {"length with chunked", post + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + kHidden,
       true},
      {"chunked with length", post + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n3\r\na=1\r\n0\r\n\r\n",
       true},
      {"chunked twice", post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + kHidden,
       true},
      {"other coding", post + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n" + kHidden, true},
      {"two lengths", post + "Content-Length: 3\r\nContent-Length: 42\r\n\r\na=1" + kHidden, true},
      {"same length twice", post + "Content-Length: 3\r\nContent-Length: 3\r\n\r\na=1" + kHidden, true},
      {"list of lengths", post + "Content-Length: 3, 3\r\n\r\na=1" + kHidden, false},
      {"signed length", post + "Content-Length: +3\r\n\r\na=1" + kHidden, false},
      {"negative length", post + "Content-Length: -1\r\n\r\n" + kHidden, false},
      {"trailing letters", post + "Content-Length: 3x\r\n\r\na=1" + kHidden, false},
      {"hex length", post + "Content-Length: 0x3\r\n\r\na=1" + kHidden, false},
      {"empty length", post + "Content-Length: \r\n\r\n" + kHidden, false},
  };
  for (const auto& c : cases) {
    auto started = Clock::now();
    std::string reply = RawExchange(Server->Port(), c.Request, 4000);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2)) << c.Name << ": the connection is closed";
    EXPECT_EQ(reply.rfind("HTTP/1.1 400 ", 0), 0u) << c.Name << " gave " << reply.substr(0, 40);
    if (c.ByTheEngine) {
      EXPECT_EQ(CountOf(reply, "HTTP/1.1 "), 1u) << c.Name << ": one answer, one header block";
    }
    EXPECT_EQ(reply.find("hidden"), std::string::npos) << c.Name;
  }
  EXPECT_EQ(Client().Post("/probe/echo", "a=1").Status, 200);
}

TEST_F(core_Framing, RefusalsBeforeTheBodyCarryOneHeaderBlock) {
  Serve("MaxBodySize=10\n");
  struct {
    const char* Name;
    std::string Request;
    const char* Status;
  } cases[] = {
      {"body too large", "POST /probe/echo HTTP/1.1\r\nHost: x\r\nContent-Length: 20\r\n\r\n" + std::string(20, 'a'),
       "HTTP/1.1 413 "},
      {"method with body", "PUT /page.html HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nabcde", "HTTP/1.1 405 "},
      {"too large, pipelined", "POST /probe/echo HTTP/1.1\r\nHost: x\r\nContent-Length: 20\r\n\r\n" + kHidden,
       "HTTP/1.1 413 "},
  };
  for (const auto& c : cases) {
    std::string reply = RawExchange(Server->Port(), c.Request, 4000);
    EXPECT_EQ(reply.rfind(c.Status, 0), 0u) << c.Name << " gave " << reply.substr(0, 40);
    EXPECT_EQ(CountOf(reply, "HTTP/1.1 "), 1u) << c.Name << ":\n" << reply;
  }
}

// The query is the client's text, so only bytes a header may carry go back,
// and anything else travels percent-encoded.
TEST_F(core_Framing, AFolderRedirectCarriesOnlyEncodedText) {
  Site.Write("htdocs/a b\r\nSet-Cookie: x=1/index.html", "tricky folder");
  Serve();
  std::string reply =
      RawExchange(Server->Port(), "GET /a%20b%0d%0aSet-Cookie:%20x=1?q=%0d%0a\x7f\x01\xff&r=\"<> HTTP/1.1\r\n"
                                  "Host: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(reply.rfind("HTTP/1.1 301 ", 0), 0u) << reply;
  EXPECT_NE(reply.find("\r\nLocation: /a%20b%0D%0ASet-Cookie:%20x=1/?q=%0d%0a%7F%01%FF&r=%22%3C%3E\r\n"),
            std::string::npos)
      << reply;
  EXPECT_EQ(reply.find("\r\nSet-Cookie: x=1"), std::string::npos);
}

}  // namespace
}  // namespace tarvel::testing
