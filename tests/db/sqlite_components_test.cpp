// The database components against the real SQLite ODBC driver.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "db/odbc_components.h"
#include "db/oracle_components.h"
#include "rtl/platform/dynlib.h"
#include "tests/config/regional_settings.h"
#include "tests/db/support/odbc_environment.h"
#include "tests/db/support/test_folder.h"

namespace tarvel::testing {
namespace {

// Builds a fresh SQLite file from this script for each test and wires an ODBC session, database
// and lookup query together under one owner. A test first fills the database's Params, by data
// source name or by direct connect string, then opens a row by key, which also connects. The same
// rows are read through the Oracle-style components to show where their text rules differ.
constexpr std::string_view kTypesSql = R"sql(
CREATE TABLE T (K VARCHAR(20), I INTEGER, F DOUBLE, S VARCHAR(100), D TIMESTAMP, M TIMESTAMP,
                B BLOB, Z VARCHAR(10));
INSERT INTO T VALUES ('row', 42, 2.5,
  'a' || char(10) || 'b' || char(13) || 'c' || char(13, 10) || 'd' || char(10, 13) || 'e',
  '2024-03-04 13:05:06', '2024-03-04 00:00:00', x'00FF41', NULL);
INSERT INTO T VALUES ('it''s 100%', 7, 0, 'quoted', NULL, NULL, NULL, NULL);
INSERT INTO T (K, S) VALUES ('long', printf('%.*c', 10000, 'x'));
)sql";

class SQLite : public ::testing::Test {
protected:
  // The script must be on disk before the database is built from it. Nothing connects here, so
  // each test can still choose its own Params.
  void SetUp() override {
    Folder.Write("types.sql", kTypesSql);
    CreateSqliteDatabase(Database, Folder.Path("types.sql"));
    UsePrivateOdbcIni(SqliteDataSource("types", Database));
    Session = Create<TODBCSession>(&Owner);
    DataBase = Create<TODBCDatabase>(&Owner);
    DataBase->Session = Session;
    Query = Create<TODBCLookupQuery>(&Owner);
    Query->SetDataBase(DataBase);
  }
  // Session, DataBase and Query belong to Owner and are not deleted singly. GoogleTest runs this
  // after a failed assertion too.
  void TearDown() override { Owner.DestroyComponents(); }

  // Opens the row whose K is Key.
  void OpenRow(const std::string& Key) {
    // The key travels as a bound parameter, so quotes or percent signs in it need no escaping.
    Query->SQL = "SELECT * FROM T WHERE K = ?";
    Query->Params = {Key};
    Query->Open();
  }

  GermanStyleSettings Settings;
  TestFolder Folder;
  // Its initializer calls Folder.Path, so it has to stay declared after Folder.
  std::string Database = Folder.Path("types.db");
  TComponent Owner{nullptr};
  TODBCSession* Session = nullptr;
  TODBCDatabase* DataBase = nullptr;
  TODBCLookupQuery* Query = nullptr;
};

TEST_F(SQLite, AttributeLinesJoinWithSemicolonsAndTheFirstOpenConnects) {
  DataBase->Params.Add("DSN=types");
  DataBase->Params.Add("UID=web");
  EXPECT_EQ(DataBase->ConnectString(), "DSN=types;UID=web");
  EXPECT_FALSE(DataBase->Connected());
  OpenRow("row");
  EXPECT_TRUE(DataBase->Connected());
  EXPECT_EQ(Query->FieldText("i"), "42");
  // Disconnecting closes the open query as well, as the check on Active shows.
  DataBase->Disconnect();
  EXPECT_FALSE(DataBase->Connected());
  EXPECT_FALSE(Query->Active());
}

// Driver managers keep process-wide state that allocating environments at
// once races on; sessions built on many threads must share one environment.
TEST_F(SQLite, SessionsOnManyThreadsShareOneEnvironment) {
  constexpr int kThreads = 4;
  // Sized before the threads start: each thread writes only its own slot, so no lock is needed,
  // and the slots are read after the joins.
  std::vector<SQLHENV> handles(kThreads);
  std::vector<std::string> texts(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      TComponent owner(nullptr);
      auto* session = Create<TODBCSession>(&owner);
      auto* database = Create<TODBCDatabase>(&owner);
      auto* query = Create<TODBCLookupQuery>(&owner);
      database->Session = session;
      database->Params.Add("DSN=types");
      query->SetDataBase(database);
      query->SQL = "SELECT I FROM T WHERE K = 'row'";
      query->Open();
      texts[t] = query->FieldText("I");
      // Has to be read before DestroyComponents, which ends the session it comes from.
      handles[t] = session->Environment().Handle();
      owner.DestroyComponents();
    });
  for (auto& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(texts[t], "42") << t;
    EXPECT_EQ(handles[t], Session->Environment().Handle()) << t;
  }
}

// With its memory statistics on, SQLite counts every allocation under one
// process-wide mutex, which made queries on many workers wait for each
// other; the statistics stay at zero once they are off.
TEST_F(SQLite, ConnectionsRunWithoutSqlitesMemoryStatistics) {
  DataBase->Params.Add(SqliteConnectString(Database));
  // The 10000-character row makes SQLite allocate memory first; counters that were still zero
  // before any work would prove nothing.
  OpenRow("long");
  ASSERT_EQ(Query->FieldText("K"), "long");
  DynLib sqlite("libsqlite3.so.0");
  using TStatus = int (*)(int, long long*, long long*, int);
  constexpr int kMemoryUsed = 0;
  // Starting at -1 shows that the call really wrote both values, since zero is the expected
  // result.
  long long used = -1, highest = -1;
  ASSERT_EQ(sqlite.Function<TStatus>("sqlite3_status64")(kMemoryUsed, &used, &highest, 0), 0);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(highest, 0);
}

TEST_F(SQLite, UsualTextOfEachColumnType) {
  DataBase->Params.Add(SqliteConnectString(Database));
  OpenRow("row");
  EXPECT_EQ(Query->FieldText("I"), "42");
  EXPECT_EQ(Query->FieldText("F"), "2,5");
  EXPECT_EQ(Query->FieldText("S"), "a\nb\rc\r\nd\n\re");
  EXPECT_EQ(Query->FieldText("D"), "04.03.2024 13:05:06");
  // A timestamp at midnight is shown as a bare date, while D above keeps its 13:05:06.
  EXPECT_EQ(Query->FieldText("M"), "04.03.2024");
  // The length 3 keeps the leading zero byte from ending the string, and the split literal keeps A
  // from being read as another hex digit of \xFF.
  EXPECT_EQ(Query->FieldText("B"), std::string("\0\xFF" "A", 3));
  EXPECT_EQ(Query->FieldText("Z"), "");
  try {
    Query->FieldText("MISSING");
    ADD_FAILURE() << "read a column the result does not have";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "Field MISSING does not exist");
  }
  // Stepping past the single row sets Eof, but IsEmpty stays false because the result did have a
  // row. A field read there gives empty text instead of throwing.
  Query->Next();
  EXPECT_TRUE(Query->Eof());
  EXPECT_FALSE(Query->IsEmpty());
  EXPECT_EQ(Query->FieldText("I"), "");
}

TEST_F(SQLite, TheKeyIsBoundLiterallyAndLongTextArrivesWhole) {
  DataBase->Params.Add(SqliteConnectString(Database));
  OpenRow("it's 100%");
  EXPECT_EQ(Query->FieldText("S"), "quoted");
  // Taken as a pattern, it% would match the key it's 100%; compared literally it matches no row.
  OpenRow("it%");
  EXPECT_TRUE(Query->IsEmpty());
  OpenRow("long");
  // The column is declared VARCHAR(100), a length SQLite does not enforce, so a buffer sized from
  // the declaration would cut this text short.
  EXPECT_EQ(Query->FieldText("S"), std::string(10000, 'x'));
}

TEST_F(SQLite, OracleSessionReachesADataSourceAndAppliesItsTextRules) {
  TOracleSession* session = Create<TOracleSession>(&Owner);
  TOracleQuery* query = Create<TOracleQuery>(&Owner);
  query->Session = session;
  session->LogonDatabase = "types";
  session->LogonUsername = "scott";
  session->LogonPassword = "ti;ger";
  // A semicolon separates attributes, so without the braces the password would end after ti.
  EXPECT_EQ(session->ConnectString(), "DSN=types;UID=scott;PWD={ti;ger}");
  session->LogOn();
  query->SQL = "SELECT * FROM T WHERE K = ?";
  query->Variables = {"row"};
  query->Execute();
  EXPECT_EQ(query->RowsProcessed(), 1);
  // LF, CR, CR LF and LF CR each become a single CR LF: the stored pair between d and e gives one
  // line end, not two.
  EXPECT_EQ(query->Field("s"), "a\r\nb\r\nc\r\nd\r\ne");
  EXPECT_EQ(query->Field("F"), "2,5");
  EXPECT_EQ(query->Field("D"), "04.03.2024 13:05:06");
  EXPECT_EQ(query->Field("M"), "04.03.2024");
  EXPECT_EQ(query->Field("Z"), "");
  // The lookup query returned these bytes as they are; the Oracle-style query refuses the binary
  // column.
  EXPECT_THROW(query->Field("B"), EDatabaseError);
  query->Close();
  session->LogOff();
  EXPECT_FALSE(session->Connected());
}

TEST_F(SQLite, FailedConnectsSayWhyWithoutThePassword) {
  DataBase->Params.Add("DSN=nosuchsource");
  DataBase->Params.Add("PWD=s3cret");
  try {
    DataBase->Connect();
    ADD_FAILURE() << "connected to a data source that does not exist";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.Message.find("Connecting failed"), std::string::npos) << e.Message;
    EXPECT_EQ(e.Message.find("s3cret"), std::string::npos) << e.Message;
  }
  EXPECT_FALSE(DataBase->Connected());
  // Without this the new attributes would be joined to the failed DSN and PWD.
  DataBase->Params.Clear();
  DataBase->Params.Add(SqliteConnectString(Folder.Path("absent.db")));
  EXPECT_THROW(DataBase->Connect(), EDatabaseError);
}

}  // namespace
}  // namespace tarvel::testing
