// Script pages with queries on the site's [Databases], served by the real
// core engine over HTTP on loopback: the demo site's items page, and
// concurrent clients whose pages run on module instances of their own,
// each with its own connection.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/core_server.h"
#include "tests/core/http_client.h"
#include "tests/db/support/odbc_environment.h"
#include "tests/support/build_paths.h"

namespace tarvel::testing {
namespace {

std::string SourceFile(const std::string& name) {
  std::ifstream in(SourceDir() + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class trvs_datasets : public ::testing::Test {
protected:
  void SetUp() override {
    UsePrivateOdbcIni("");
    Site.Link("lib/trvs.so", BuiltModule("trvs"));
    Site.Write("htdocs/index.html", "");
    std::string sql = SourceFile("examples/site/data/shop.sql");
    sql += "CREATE TABLE OWNED (OWNER INTEGER, V INTEGER);\n";
    for (int owner = 0; owner < 8; ++owner)
      for (int k = 0; k < 5; ++k)
        sql += "INSERT INTO OWNED VALUES (" + std::to_string(owner) + ", " + std::to_string(owner * 100 + k) + ");\n";
    Site.Write("data/shop.sql", sql);
    CreateSqliteDatabase(Site.Path() + "data/shop.db", Site.Path() + "data/shop.sql");
    Server = std::make_unique<TCoreServer>(Site);
    ASSERT_TRUE(Server->Run("DocumentRoot=htdocs",
                            "[Extensions]\n.trvs=trvs\n[trvs]\nObjectLibraries=1\n"
                            "[Databases]\nshop=Driver=SQLite3;Database=$root/data/shop.db;NoCreat=1\n"
                            "missing=Driver=SQLite3;Database=$root/data/none.db;NoCreat=1\n"))
        << Server->ErrorLog();
  }

  THttpReply Get(const std::string& target) { return THttpClient(Server->Port()).Get(target); }

  TTempFolder Site;
  std::unique_ptr<TCoreServer> Server;
};

TEST_F(trvs_datasets, TheDemoItemsPage) {
  Site.Write("htdocs/items.trvs", SourceFile("examples/site/htdocs/items.trvs"));
  const THttpReply jam = Get("/items.trvs?q=jam");
  EXPECT_EQ(jam.Status, 200);
  EXPECT_NE(jam.Body.find("<p>1 item found.</p>"), std::string::npos) << jam.Body;
  EXPECT_NE(jam.Body.find("<tr><td>PLUM</td><td>Plum jam, 250 g</td><td>3.9</td><td>0</td></tr>"), std::string::npos)
      << jam.Body;
  const THttpReply all = Get("/items.trvs");
  EXPECT_NE(all.Body.find("<p>5 items found.</p>"), std::string::npos) << all.Body;
  EXPECT_LT(all.Body.find("<td>ABC</td>"), all.Body.find("<td>PEAR</td>"));
  // A search word made to break out of the statement is only a word.
  const THttpReply hostile = Get("/items.trvs?q=%27%20OR%201%3D1%3B%20DROP%20TABLE%20ITEMS%3B--");
  EXPECT_EQ(hostile.Status, 200);
  EXPECT_NE(hostile.Body.find("<p>0 items found.</p>"), std::string::npos) << hostile.Body;
  EXPECT_NE(hostile.Body.find("value=\"' OR 1=1; DROP TABLE ITEMS;--\""), std::string::npos) << hostile.Body;
  EXPECT_NE(Get("/items.trvs").Body.find("<p>5 items found.</p>"), std::string::npos);
}

TEST_F(trvs_datasets, DatabaseFailuresAreRunTimeMessagesAndTheNextPageWorks) {
  Site.Write("htdocs/db.trvs",
             "<% Send('['); Q := TODBCQuery.Create(Page); Q.Database := GetParam('db'); Q.SQL := 'SELECT 1';"
             "Q.Open; Send(Q.RecordCount, ']') %>");
  for (const char* db : {"nope", "missing"}) {
    const THttpReply r = Get(std::string("/db.trvs?db=") + db);
    EXPECT_EQ(r.Status, 200) << db;
    EXPECT_EQ(r.Body, "[") << db << ": the run stops at the failed open";
  }
  EXPECT_EQ(Get("/db.trvs?db=shop").Body, "[1]\r\n");
}

// Eight clients at once, each asking for its own owner's rows many times:
// the pages run on several module instances, each with its own connection,
// and every answer holds exactly the rows asked for.
TEST_F(trvs_datasets, ConcurrentClientsGetTheirOwnRows) {
  Site.Write("htdocs/own.trvs",
             "<% Q := TODBCQuery.Create(Page); Q.Database := 'shop';"
             "Q.SQL := 'SELECT V FROM OWNED WHERE OWNER = :owner ORDER BY V';"
             "SetParam(Q, 'owner', StrToInt(GetParam('o'))); Q.Open;"
             "while not Q.EOF do begin Send(Q.Fields(0).AsInteger, ','); Q.Next; end %>");
  std::atomic<int> wrong{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 8; ++c)
    clients.emplace_back([&, c] {
      std::string expected;
      for (int k = 0; k < 5; ++k) expected += std::to_string(c * 100 + k) + ",";
      THttpClient client(Server->Port());
      for (int n = 0; n < 25; ++n)
        if (client.Get("/own.trvs?o=" + std::to_string(c)).Body != expected + "\r\n") ++wrong;
    });
  for (auto& t : clients) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace tarvel::testing
