// trvOracle behind the real core engine, asked over HTTP on loopback.
#include <gtest/gtest.h>

#include "tests/db/support/lookup_server.h"

namespace tarvel::testing {
namespace {

TEST(HTTP, LookupsThroughTheCoreEngine) {
  // Database names an ODBC data source, here the SQLite one that LookupServer's constructor sets
  // up, so no Oracle server is needed.
  LookupServer server("trvOracle", "[Oracle]\nDatabase=shop\nUserName=web\n");
  THttpReply found = server.Get("/abc?T=ITEMS&D=TEXT&I=CODE");
  EXPECT_EQ(found.Status, 200);
  EXPECT_EQ(found.Body, "Apple basket");
  // The engine decodes %25, so the key looked up is "o'brien%_x".
  EXPECT_EQ(server.Get("/o'brien%25_x/?t=items&d=text&i=code").Body, "quoted key");
  EXPECT_EQ(server.Get("/nothing?T=ITEMS&D=TEXT&I=CODE").Status, 404);
  EXPECT_EQ(server.Get("/abc?T=ITEMS;DELETE%20FROM%20ITEMS&D=TEXT&I=CODE").Status, 404);
  // Finding the row again shows that the DELETE in the table name never ran.
  EXPECT_EQ(server.Get("/abc?T=ITEMS&D=TEXT&I=CODE").Body, "Apple basket") << "nothing deleted";
}

TEST(HTTP, AnEmptyDatabaseNameReachesTheErrorLog) {
  LookupServer server("trvOracle", "[Oracle]\nUserName=web\n");
  EXPECT_EQ(server.Get("/abc?T=ITEMS&D=TEXT&I=CODE").Status, 404);
  // The client sees a bare 404; the cause is found only in the engine's log.
  EXPECT_NE(server.ErrorLog().find("Interbase connect attempt with empty database name"),
            std::string::npos)
      << server.ErrorLog();
}

}  // namespace
}  // namespace tarvel::testing
