#include <gtest/gtest.h>

#include "db/lookup_statement.h"

namespace tarvel::testing {
namespace {

TEST(LookupStatement, KeyLosesOneSlashAtEachEndAndOnlyAsciiLettersAreRaised) {
  struct Case {
    std::string_view document, key;
  } cases[] = {
      {"/abc/", "ABC"},     {"/abc", "ABC"},         {"abc/", "ABC"},
      {"//abc//", "/ABC/"}, {"/", ""},               {"", ""},
      {"//", ""},           {"/a b/", "A B"},        {"/o'brien%_x/", "O'BRIEN%_X"},
      {"/grüße/", "GRüßE"}, {"/mixed/Case/", "MIXED/CASE"},
  };
  for (const Case& c : cases) EXPECT_EQ(LookupKey(c.document), c.key) << c.document;
}

TEST(LookupStatement, NamesArePlainIdentifiersWithTheDialectsExtraCharacters) {
  struct Case {
    std::string_view name;
    bool oracle, odbc;
  } cases[] = {
      {"CODE", true, true},       {"c", true, true},          {"item_2", true, true},
      {"V$SESSION", true, true},  {"EMP#", true, false},      {"", false, false},
      {"2ND", false, false},      {"_X", false, false},       {"$X", false, false},
      {"A B", false, false},      {"A-B", false, false},      {"A.B", false, false},
      {"A;", false, false},       {"A'", false, false},       {"A\"", false, false},
      {"Ä", false, false},        {"A\n", false, false},      {std::string_view("A\0B", 3), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPlainIdentifier(c.name, kOracleNames), c.oracle) << c.name;
    EXPECT_EQ(IsPlainIdentifier(c.name, kODBCNames), c.odbc) << c.name;
  }
  std::string longest(kMaxIdentifierLength, 'A');
  EXPECT_TRUE(IsPlainIdentifier(longest, kODBCNames));
  EXPECT_FALSE(IsPlainIdentifier(longest + "A", kODBCNames));
}

TEST(LookupStatement, TablesTakeUpToTheDialectsNumberOfDottedParts) {
  struct Case {
    std::string_view name;
    bool oracle, odbc;
  } cases[] = {
      {"ITEMS", true, true},       {"SHOP.ITEMS", true, true}, {"CAT.SHOP.ITEMS", false, true},
      {"A.B.C.D", false, false},   {".ITEMS", false, false},   {"ITEMS.", false, false},
      {"SHOP..ITEMS", false, false}, {"SHOP. ITEMS", false, false}, {"1.ITEMS", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAcceptableTable(c.name, kOracleNames), c.oracle) << c.name;
    EXPECT_EQ(IsAcceptableTable(c.name, kODBCNames), c.odbc) << c.name;
  }
}

TEST(LookupStatement, StatementSelectsOneColumnByABoundKey) {
  EXPECT_EQ(LookupStatement("SHOP.ITEMS", "TEXT", "CODE"),
            "SELECT TEXT FROM SHOP.ITEMS WHERE CODE = ?");
}

}  // namespace
}  // namespace tarvel::testing
