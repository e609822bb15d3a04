// The query data set on the real SQLite ODBC driver and on a PostgreSQL
// server of the test's own: scripts name a data source, bind parameters,
// read every column type into its field, run statements without rows, and
// write edited records back through UpdateTable and KeyFields.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "db/databases.h"
#include "db/odbc_query.h"
#include "db/odbc_statement.h"
#include "rtl/data/field_classes.h"
#include "rtl/format_settings.h"
#include "tests/db/support/odbc_environment.h"
#include "tests/db/support/postgres_server.h"
#include "tests/db/support/test_folder.h"
#include "tests/script/libs/object_fixture.h"

namespace tarvel::testing {
namespace {

// {BLOB} and {BLOBVALUE} differ between the two back ends.
constexpr std::string_view kItemsSql = R"sql(
CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(40), kind VARCHAR(20), price NUMERIC(10, 2),
                    qty SMALLINT, big BIGINT, ratio DOUBLE PRECISION, added TIMESTAMP, day DATE,
                    note TEXT, data {BLOB});
INSERT INTO items VALUES (1, 'Hammer', 'tool', 12.50, 3, 5000000000, 0.25, '2024-03-04 13:05:06',
                          '2024-03-04', 'long text', {BLOBVALUE});
INSERT INTO items VALUES (2, 'it''s -- a; 100% "odd"', 'odd', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO items VALUES (3, 'Saw', 'tool', 20.00, 1, 7, 1.5, '2024-01-02 00:00:00', '2024-01-02', 'x', NULL);
INSERT INTO items VALUES (4, 'it', 'odd', 1.00, 2, 8, 2.5, NULL, NULL, NULL, NULL);
)sql";

std::string ItemsSql(const std::string& blob, const std::string& blobValue) {
  std::string sql(kItemsSql);
  sql.replace(sql.find("{BLOB}"), 6, blob);
  sql.replace(sql.find("{BLOBVALUE}"), 11, blobValue);
  return sql;
}

std::vector<std::string> InsertsOf(const std::string& sql) {
  std::vector<std::string> inserts;
  for (size_t at = sql.find("INSERT"); at != std::string::npos; at = sql.find("INSERT", at + 1))
    inserts.push_back(sql.substr(at, sql.find(");\n", at) + 1 - at));
  return inserts;
}

constexpr const char* kHostile = "it's -- a; 100% \"odd\"";

// A back end holding the items table: a SQLite file, or a PostgreSQL
// server (started once for every test, as starting one costs more than
// the tests).
struct Backend {
  virtual ~Backend() = default;
  // The statements that fill the table, for every test to start from.
  std::vector<std::string> Inserts;
  virtual std::string ConnectString() const = 0;
  virtual std::string Name() const = 0;
  TestFolder Folder{"tarvel-query"};
};

struct SqliteBackend : Backend {
  SqliteBackend() {
    UsePrivateOdbcIni("");
    CreateSqliteDatabase(File, Folder.Write("items.sql", ItemsSql("BLOB", "X'00ff'")));
    Inserts = InsertsOf(ItemsSql("BLOB", "X'00ff'"));
  }
  std::string ConnectString() const override { return SqliteConnectString(File); }
  std::string Name() const override { return "SQLite"; }
  std::string File = Folder.Path("items.db");
};

struct PostgresBackend : Backend {
  PostgresBackend() : Server("items", Folder.Write("items.sql", ItemsSql("BYTEA", "'\\x00ff'::bytea"))) {
    UsePrivateOdbcIni("");
    Inserts = InsertsOf(ItemsSql("BYTEA", "'\\x00ff'::bytea"));
  }
  std::string ConnectString() const override { return Server.ConnectString(); }
  std::string Name() const override { return "PostgreSQL"; }
  PostgresServer Server;
};

class ODBCQuery : public ::testing::TestWithParam<std::string> {
protected:
  static void TearDownTestSuite() { Backends().clear(); }
  static std::map<std::string, std::unique_ptr<Backend>>& Backends() {
    static std::map<std::string, std::unique_ptr<Backend>> backends;
    return backends;
  }

  void SetUp() override {
    SetFormatSettings(EnglishFormatSettings());
    auto& backend = Backends()[GetParam()];
    if (!backend) {
      if (GetParam() == "sqlite")
        backend = std::make_unique<SqliteBackend>();
      else
        backend = std::make_unique<PostgresBackend>();
    }
    B = backend.get();
    Databases = Create<TDatabases>(S.Host);
    Databases->Define("shop", B->ConnectString());
    // Each test starts from the same rows.
    Exec("DELETE FROM items");
    for (const std::string& insert : B->Inserts) Exec(insert);
  }

  // A query of the host's on the shop database.
  TODBCQuery* Query(const std::string& sql) {
    auto* q = Create<TODBCQuery>(S.Host);
    q->SetDatabase("shop");
    q->SetSQL(sql);
    return q;
  }
  int64_t Exec(const std::string& sql) {
    TODBCQuery* q = Query(sql);
    const int64_t rows = q->ExecSQL();
    Free(q);
    return rows;
  }
  // The rows as "id:name" lines, read by a fresh query.
  std::string Rows() {
    TODBCQuery* q = Query("SELECT id, name, qty FROM items ORDER BY id");
    q->Open();
    std::string text;
    for (; !q->Eof(); q->Next())
      text += q->Fields(0)->AsString() + ":" + q->Fields(1)->AsString() + ":" + q->Fields(2)->AsString() + " ";
    Free(q);
    return text;
  }

  TObjectScript S;
  TDatabases* Databases = nullptr;
  Backend* B = nullptr;
};

const char* const kAllRows = "1:Hammer:3 2:it's -- a; 100% \"odd\": 3:Saw:1 4:it:2 ";

TEST_P(ODBCQuery, ColumnTypesBecomeTheirFieldsAndNullStaysNull) {
  TODBCQuery* q = Query("SELECT * FROM items WHERE id = 1");
  q->Open();
  const bool pg = GetParam() == "postgres";
  const struct {
    const char* Name;
    const char* Class;
    const char* Text;
  } expected[] = {
      {"id", "TIntegerField", "1"},
      {"name", "TWideStringField", "Hammer"},
      {"kind", "TWideStringField", "tool"},
      // SQLite keeps no exact decimals: its driver reports a double.
      {"price", pg ? "TCurrencyField" : "TFloatField", "12.5"},
      {"qty", "TSmallintField", "3"},
      {"big", "TLargeintField", "5000000000"},
      {"ratio", "TFloatField", "0.25"},
      {"added", "TDateTimeField", "3/4/2024 1:05:06 PM"},
      {"day", "TDateField", "3/4/2024"},
      {"note", "TMemoField", "long text"},
      {"data", "TBlobField", std::string("\0\xff", 2).c_str()},
  };
  ASSERT_EQ(q->FieldCount(), 11);
  for (const auto& e : expected) {
    TField* f = q->FieldByName(e.Name);
    EXPECT_EQ(f->ClassName(), e.Class) << e.Name;
    if (std::string(e.Name) != "data") {
      EXPECT_EQ(f->AsString(), e.Text) << e.Name;
    }
  }
  EXPECT_EQ(q->FieldByName("data")->AsString(), std::string("\0\xff", 2));
  EXPECT_EQ(q->FieldByName("big")->AsInteger(), 5000000000);
  EXPECT_DOUBLE_EQ(q->FieldByName("price")->AsFloat(), 12.5);
  q->SetSQL("SELECT * FROM items WHERE id = 2");
  q->Open();
  for (int i = 3; i < q->FieldCount(); ++i) EXPECT_TRUE(q->Fields(i)->IsNull()) << q->Fields(i)->FieldName();
  EXPECT_EQ(q->RecordCount(), 1);
}

// Short text columns arrive in buffers sized by their declared width: a
// value of forty four-byte characters fills one, and SQLite, which keeps
// any length whatever the declaration, must still hand over all of a
// longer one.
TEST_P(ODBCQuery, TextsFillingOrExceedingTheirDeclaredWidthArriveWhole) {
  std::string wide;
  for (int i = 0; i < 40; ++i) wide += "\U0001F600";
  const bool sqlite = GetParam() == "sqlite";
  const std::string longer = sqlite ? std::string(5000, 'k') + "end" : "tool";
  auto* update = Query("UPDATE items SET name = :name, kind = :kind WHERE id = 3");
  update->SetParam("name", wide);
  update->SetParam("kind", longer);
  EXPECT_EQ(update->ExecSQL(), 1);
  TODBCQuery* q = Query("SELECT id, name, kind, qty FROM items WHERE id >= 2 ORDER BY id");
  q->Open();
  ASSERT_EQ(q->RecordCount(), 3);
  EXPECT_TRUE(q->FieldByName("qty")->IsNull());  // row 2
  q->Next();
  EXPECT_EQ(q->FieldByName("name")->AsString(), wide);
  EXPECT_EQ(q->FieldByName("kind")->AsString(), longer);
  EXPECT_EQ(q->FieldByName("qty")->AsInteger(), 1);
  q->Next();
  EXPECT_EQ(q->FieldByName("name")->AsString(), "it");
  EXPECT_EQ(q->FieldByName("kind")->AsString(), "odd");
}

TEST_P(ODBCQuery, ParametersAreBoundNeverSpliced) {
  const std::string script = std::string("Q := TODBCQuery.Create(Page); Q.Database := 'shop';"
                                         "Q.SQL := 'SELECT id, name FROM items WHERE name = :name OR kind = :Name';"
                                         "SetParam(Q, 'NAME', '") +
                             "it''s -- a; 100% \"odd\"" + "'); Q.Open;"
                             "Send(Q.RecordCount, ':', Q.Fields(0).AsInteger, ':', Q.FieldByName('name').AsString)";
  EXPECT_EQ(S.Run(script), std::string("1:2:") + kHostile);
  EXPECT_EQ(Rows(), kAllRows) << "nothing else changed";
  // Numbers, a LIKE pattern and a null go bound in their own types.
  EXPECT_EQ(S.Run("Q := TODBCQuery.Create(Page); Q.Database := 'shop';"
                  "Q.SQL := 'SELECT id FROM items WHERE id > :low AND price < :top AND name LIKE :p /* :no */ -- :none';"
                  "SetParam(Q, 'low', 1); SetParam(Q, 'top', 25.5); SetParam(Q, 'p', '%a%'); Q.Open;"
                  "Send(Q.RecordCount, Q.Fields(0).AsInteger)"),
            "13");
  // A null goes as a null.
  TODBCQuery* q = Query("SELECT id FROM items WHERE COALESCE(:v, 'none') = 'none'");
  q->SetParam("v", TFieldData());
  q->Open();
  EXPECT_EQ(q->RecordCount(), 4);
  q->SetParam("v", std::string("x"));
  q->Close();
  q->Open();
  EXPECT_EQ(q->RecordCount(), 0);
  EXPECT_EQ(S.Run("Q := TODBCQuery.Create(Page); Q.Database := 'shop'; Q.SQL := 'SELECT id FROM items WHERE id = :id';"
                  "Q.Open"),
            "! RUNTIME ERROR: Parameter 'id' has no value [line: 1, column: 102]");
  if (auto* pg = dynamic_cast<PostgresBackend*>(B)) {
    EXPECT_GT(pg->Server.LoggedStatementsContaining("WHERE name = $1 OR kind = $2"), 0);
    EXPECT_EQ(pg->Server.LoggedStatementsContaining("WHERE name = 'it"), 0);
  }
}

TEST_P(ODBCQuery, AFieldFreedByAScriptIsGoneFromTheQuery) {
  EXPECT_EQ(S.Run("Q := TODBCQuery.Create(Page); Q.Database := 'shop'; Q.SQL := 'SELECT id, name FROM items';"
                  "Q.Open; Free(Q.Fields(0)); Send(Q.FieldCount, Q.Fields(0).FieldName); Q.Close; Q.Open;"
                  "Send(Q.FieldCount); Free(Q)"),
            "1name2");
}

TEST_P(ODBCQuery, ExecSQLAnswersTheRowsChanged) {
  EXPECT_EQ(S.Run("Q := TODBCQuery.Create(Page); Q.Database := 'shop';"
                  "Q.SQL := 'UPDATE items SET qty = qty + 1 WHERE kind = :k'; SetParam(Q, 'k', 'tool');"
                  "Send(ExecSQL(Q), ' '); Q.SQL := 'SELECT qty FROM items WHERE kind = ''tool'' ORDER BY id'; Q.Open;"
                  "Send(Q.Fields(0).AsInteger, Q.RecordCount)"),
            "2 42");
  EXPECT_TRUE(S.Run("Q := TODBCQuery.Create(Page); Q.Database := 'shop'; Q.SQL := 'DELETE FROM items WHERE id = 99';"
                    "Q.Open")
                  .find("returns no rows; run it with ExecSQL") != std::string::npos);
}

TEST_P(ODBCQuery, EditsAreWrittenBackByKey) {
  const std::string open = "Q := TODBCQuery.Create(Page); Q.Database := 'shop';"
                           "Q.SQL := 'SELECT id, name, qty, price FROM items ORDER BY id';"
                           "Q.UpdateTable := 'items'; Q.KeyFields := 'id'; Q.Open;";
  EXPECT_EQ(S.Run(open + "Q.RecNo := 3; Q.Edit; Q.FieldByName('name').AsString := 'Big saw';"
                         "Q.FieldByName('qty').Clear; Q.Post; Send(Q.FieldByName('name').AsString)"),
            "Big saw");
  EXPECT_EQ(S.Run(open + "Q.Append; Q.Fields(0).AsInteger := 7; Q.Fields(1).AsString := 'New'; Q.Fields(2).AsInteger := 5;"
                         "Q.Post; Send(Q.RecordCount)"),
            "5");
  EXPECT_EQ(Rows(), "1:Hammer:3 2:it's -- a; 100% \"odd\": 3:Big saw: 4:it:2 7:New:5 ");
  EXPECT_EQ(S.Run(open + "Q.Last; Q.Delete; Q.First; Q.Delete; Send(Q.RecordCount, Q.Fields(0).AsInteger)"), "32");
  EXPECT_EQ(Rows(), "2:it's -- a; 100% \"odd\": 3:Big saw: 4:it:2 ");
  // A key no row has any more: nothing written, and the record stays being edited.
  Exec("INSERT INTO items (id, name) VALUES (1, 'Hammer')");
  TODBCQuery* q = Query("SELECT id, name FROM items ORDER BY id");
  q->UpdateTable = "items";
  q->KeyFields = "id";
  q->Open();
  Exec("DELETE FROM items WHERE id = 1");
  q->Edit();
  q->Fields(1)->SetAsString("Gone");
  EXPECT_THROW(q->Post(), EDatabaseError);
  EXPECT_EQ(q->State(), TDataSetState::dsEdit);
}

TEST_P(ODBCQuery, EditsRefusedWithoutUpdateTableAndKeyFields) {
  const std::string open = "Q := TODBCQuery.Create(Page); Q.Database := 'shop'; Q.SQL := 'SELECT id, name FROM items';";
  EXPECT_TRUE(S.Run(open + "Q.Open; Q.Edit").find("cannot be changed: set UpdateTable and KeyFields") !=
              std::string::npos);
  EXPECT_TRUE(S.Run(open + "Q.UpdateTable := 'items'; Q.Open; Q.Delete").find("set UpdateTable and KeyFields") !=
              std::string::npos);
  EXPECT_TRUE(S.Run(open + "Q.UpdateTable := 'items; DROP TABLE items'; Q.KeyFields := 'id'; Q.Open; Q.Append")
                  .find("is not a plain table name") != std::string::npos);
  EXPECT_TRUE(S.Run(open + "Q.UpdateTable := 'items'; Q.KeyFields := 'nope'; Q.Open; Q.Edit")
                  .find("Field 'nope' not found") != std::string::npos);
  EXPECT_EQ(Rows(), kAllRows);
}

TEST_P(ODBCQuery, UnknownAndUnreachableDatabasesAreClearMessages) {
  EXPECT_EQ(S.Run("Q := TODBCQuery.Create(Page); Q.Database := 'nope'; Q.SQL := 'SELECT 1'; Q.Open"),
            "! RUNTIME ERROR: Database 'nope' is not one of the site's databases [line: 1, column: 76]");
  Databases->Define("broken", SqliteConnectString(B->Folder.Path("missing.db")) + ";PWD=secret");
  const std::string failed = S.Run("Q := TODBCQuery.Create(Page); Q.Database := 'broken'; Q.SQL := 'SELECT 1'; Q.Open");
  EXPECT_TRUE(failed.find("Database 'broken': Connecting failed") != std::string::npos) << failed;
  EXPECT_EQ(failed.find("secret"), std::string::npos) << failed;
  // The page goes on working after both.
  EXPECT_EQ(S.Run("Q := TODBCQuery.Create(Page); Q.Database := 'shop'; Q.SQL := 'SELECT id FROM items'; Q.Open;"
                  "Send(Q.RecordCount)"),
            "4");
}

// SQLite runs without its own mutexes, a connection serving one thread at
// a time: a second thread's call on a connection in use is refused.
TEST_P(ODBCQuery, AConnectionInUseOnAnotherThreadIsRefused) {
  odbc::TConnection& connection = Databases->Connection("shop");
  auto countOn = [&connection] {
    odbc::TStatement statement(connection);
    statement.Execute("SELECT COUNT(*) FROM items", std::vector<std::string>{});
    EXPECT_TRUE(statement.Fetch());
    return statement.Row().at(0).Integer;
  };
  std::string elsewhere;
  {
    odbc::TConnection::TUse use(connection);
    EXPECT_EQ(countOn(), 4) << "the same thread's calls go on";
    std::thread other([&] {
      try {
        countOn();
        elsewhere = "ran";
      } catch (const EDatabaseError& e) {
        elsewhere = e.what();
      }
    });
    other.join();
  }
  EXPECT_EQ(elsewhere, "The database connection is in use on another thread");
  int64_t after = 0;
  std::thread([&] { after = countOn(); }).join();
  EXPECT_EQ(after, 4) << "free again once the use ends";
}

INSTANTIATE_TEST_SUITE_P(Backends, ODBCQuery, ::testing::Values("sqlite", "postgres"),
                         [](const auto& backend) { return backend.param; });

}  // namespace
}  // namespace tarvel::testing
