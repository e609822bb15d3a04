// trvODBC behind the real core engine, asked over HTTP on loopback.
#include <gtest/gtest.h>

#include "tests/db/support/lookup_server.h"

namespace tarvel::testing {
namespace {

TEST(HTTP, LookupsThroughTheCoreEngine) {
  LookupServer server("trvODBC", "[ODBC]\nDriver=SQLite3\nDatabase=$root/data/shop.db\nNoCreat=1\n");
  THttpReply found = server.Get("/abc?T=ITEMS&D=TEXT&I=CODE");
  EXPECT_EQ(found.Status, 200);
  EXPECT_EQ(found.Body, "Apple basket");
  EXPECT_EQ(found.Header("content-length"), "12");
  // The engine decodes the path: quotes and percent signs reach the key as they are.
  EXPECT_EQ(server.Get("/o'brien%25_x/?t=items&d=text&i=code").Body, "quoted key");
  EXPECT_EQ(server.Post("/dup", "T=ITEMS&D=TEXT&I=CODE").Body, "first");

  THttpReply none = server.Get("/nothing?T=ITEMS&D=TEXT&I=CODE");
  EXPECT_EQ(none.Status, 404);
  EXPECT_EQ(none.Body, "");
  for (const char* hostile : {"/abc?T=ITEMS%20WHERE%201%3D1%20--&D=TEXT&I=CODE",
                              "/abc?T=ITEMS&D=TEXT%20FROM%20SECRETS%20--&I=CODE",
                              "/abc?T=ITEMS&D=TEXT&I=CODE%20OR%201%3D1", "/abc",
                              "/abc?T=ITEMS%00&D=TEXT&I=CODE", "/abc?T=ITEMS&D=TEXT%00x&I=CODE"}) {
    EXPECT_EQ(server.Get(hostile).Status, 404) << hostile;
  }
  EXPECT_EQ(server.Get("/abc?T=ITEMS&D=TEXT&I=CODE").Status, 200) << "still serving";
}

// A site's allowlist keeps lookups to the tables and columns it names, so
// the schema and other tables stay out of reach.
TEST(HTTP, LookupsOutsideTheAllowlistAre404) {
  LookupServer server("trvODBC", "[ODBC]\nDriver=SQLite3\nDatabase=$root/data/shop.db\nNoCreat=1\n"
                                 "[Lookups]\nTables=items\nColumns=TEXT,code\n");
  EXPECT_EQ(server.Get("/abc?T=ITEMS&D=TEXT&I=CODE").Body, "Apple basket");
  for (const char* outside : {"/abc?T=sqlite_master&D=sql&I=name", "/abc?T=SECRETS&D=TEXT&I=CODE",
                              "/abc?T=ITEMS&D=QTY&I=CODE", "/abc?T=ITEMS&D=TEXT&I=NOTE", "/abc?T=main.ITEMS&D=TEXT&I=CODE"})
    EXPECT_EQ(server.Get(outside).Status, 404) << outside;
}

}  // namespace
}  // namespace tarvel::testing
