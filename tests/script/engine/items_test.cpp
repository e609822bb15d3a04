/*
 * Checks the named items a script works with and the tables that hold them. Host items live in a
 * table of their own; ResetDataItems starts the script's table from them, and a compilation then
 * adds its own constants and variables there. Lookups ignore case and prefer the newest item of a
 * name, which is how a script's constant can hide a host's until the next reset.
 */
#include "script/engine/item_tables.h"

#include <gtest/gtest.h>

#include "rtl/exception.h"
#include "script/engine/type_of.h"

namespace tarvel {
namespace {

// Type 129 means not yet assigned; an integer makes it 132. Clear returns both type and value to
// the start, so the variable can take a new type.
TEST(DataItems, VariablesTakeTheirFirstTypeWithVar) {
  TVariable v("count");
  EXPECT_EQ(v.Name, "COUNT");
  EXPECT_EQ(v.Type, 129);
  EXPECT_TRUE(v.IsUndefined());
  v.SetValue(TValue(5));
  EXPECT_EQ(v.Type, 132);
  EXPECT_FALSE(v.IsUndefined());
  v.Clear();
  EXPECT_EQ(v.Type, 129);
  EXPECT_TRUE(v.Value.IsEmpty());
}

// A constant carries the bare type, without the variable mark. The base class ignores SetValue:
// its type stays void and its value empty.
TEST(DataItems, ConstantsTakeTheTypeOfTheirValue) {
  TConstant c("Pi", TValue(3.14));
  EXPECT_EQ(c.Type, tcFloat);
  c.Clear();
  EXPECT_EQ(c.Value, TValue(3.14)) << "Clear leaves a constant alone";
  c.SetValue(TValue("x"));
  EXPECT_EQ(c.Type, tcString);
  TDataItem plain("p");
  plain.SetValue(TValue(1));
  EXPECT_EQ(plain.Type, tcVoid);
  EXPECT_TRUE(plain.Value.IsEmpty());
}

// Names are stored in upper case and ordered by character code, so "_under" comes after "ZULU"
// because '_' follows 'Z'. A prefix such as "charli" does not match, and an index equal to the
// count gives null.
TEST(DataItemTable, StaysOrderedAndFindsWithoutRegardToCase) {
  TDataItemTable table;
  for (const char* name : {"delta", "Alpha", "charlie", "_under", "bravo", "ZULU"}) {
    table.Insert(std::make_unique<TVariable>(name));
  }
  std::vector<std::string> names;
  for (int i = 0; i < table.Count(); ++i) names.push_back(table.At(i)->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ZULU", "_UNDER"}));
  ASSERT_NE(table.Find("Charlie"), nullptr);
  EXPECT_EQ(table.Find("Charlie")->Name, "CHARLIE");
  EXPECT_EQ(table.Find("charli"), nullptr);
  EXPECT_EQ(table.Find("echo"), nullptr);
  EXPECT_EQ(table.At(6), nullptr);
}

// Two items may share a name. Removal goes by identity, so taking out the newer one uncovers the
// older, and an equal-named item from outside is turned down.
TEST(DataItemTable, NewestOfANameWins) {
  TDataItemTable table;
  TDataItem* first = table.Insert(std::make_unique<TConstant>("X", TValue(1)));
  TDataItem* second = table.Insert(std::make_unique<TConstant>("x", TValue(2)));
  EXPECT_EQ(table.Find("X"), second);
  EXPECT_TRUE(table.Remove(second));
  EXPECT_EQ(table.Find("X"), first);
  TConstant stranger("X", TValue(3));
  EXPECT_FALSE(table.Remove(&stranger)) << "only this very item is taken out";
  EXPECT_EQ(table.Find("X"), first);
}

class ItemTablesTest : public ::testing::Test {
protected:
  TItemTables items_;
};

// A 16-bit integer is stored as an ordinary integer, hence type 132. Setting "C" as a variable
// finds the constant "c" and changes its value and type, but not its class.
TEST_F(ItemTablesTest, HostItemsAreGlobalAndKeepTheirClass) {
  items_.SetHostVariable("v", int16_t(3));
  items_.SetHostConstant("c", std::string("text"));
  TDataItem* v = items_.FindHostItem("V");
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->IsGlobal);
  EXPECT_EQ(v->Type, 132);
  EXPECT_EQ(v->Value, TValue(3));
  items_.SetHostVariable("C", 5);  // an existing constant just takes the value
  TDataItem* c = items_.FindHostItem("c");
  EXPECT_NE(dynamic_cast<TConstant*>(c), nullptr);
  EXPECT_EQ(c->Value, TValue(5));
  EXPECT_EQ(c->Type, tcInteger);
  // Host items are ordered by name too, so C stands before V although it was added later.
  EXPECT_EQ(items_.HostItemAt(0), c);
}

TEST_F(ItemTablesTest, ScriptConstantHidesHostItemForOneCompilation) {
  items_.SetHostConstant("PI", 3.14);
  items_.ResetDataItems();
  EXPECT_EQ(items_.FindDataItem("pi")->Value, TValue(3.14));
  items_.DataItems.Insert(std::make_unique<TConstant>("Pi", TValue(3.0)));
  EXPECT_EQ(items_.FindDataItem("PI")->Value, TValue(3.0)) << "the script's constant is found";
  items_.ResetDataItems();
  EXPECT_EQ(items_.FindDataItem("PI")->Value, TValue(3.14)) << "the next compilation sees the host's again";
  EXPECT_EQ(items_.DataItems.Count(), 1);
}

// Removal needs the item in both tables first, which is why ResetDataItems runs before it.
TEST_F(ItemTablesTest, RemoveHostItemTakesItOutOfBothTables) {
  items_.SetHostVariable("a", 1);
  items_.SetHostVariable("b", 2);
  items_.ResetDataItems();
  items_.RemoveHostItem("A");
  EXPECT_EQ(items_.FindHostItem("a"), nullptr);
  EXPECT_EQ(items_.FindDataItem("a"), nullptr);
  EXPECT_NE(items_.FindDataItem("b"), nullptr);
  try {
    items_.RemoveHostItem("nothing");
    FAIL() << "expected an error";
  } catch (const Exception& e) {
    // The message quotes the name as the caller wrote it, not in upper case.
    EXPECT_STREQ(e.what(), "No Variable defined with this name: \"nothing\"");
  }
  items_.ClearHostItems();
  EXPECT_EQ(items_.HostItems.Count(), 0);
  EXPECT_EQ(items_.DataItems.Count(), 0);
}

// Only "mine" loses its value: the host variable is global, and clearing does not affect
// constants.
TEST_F(ItemTablesTest, RunStartClearsOnlyScriptVariables) {
  items_.SetHostVariable("host", 1);
  items_.ResetDataItems();
  items_.SetDataItem("mine", 2);
  items_.DataItems.Insert(std::make_unique<TConstant>("k", TValue(3)));
  items_.ClearScriptVariables();
  EXPECT_TRUE(items_.FindDataItem("mine")->IsUndefined());
  EXPECT_FALSE(items_.FindDataItem("mine")->IsGlobal);
  EXPECT_EQ(items_.FindDataItem("host")->Value, TValue(1));
  EXPECT_EQ(items_.FindDataItem("k")->Value, TValue(3));
}

// A and C are set after the reset and join through AddMissingHostItems. The second call must add
// nothing, so the count stays 3 with B between them.
TEST_F(ItemTablesTest, MissingHostItemsJoinOnceInNameOrder) {
  items_.SetHostVariable("b", 1);
  items_.ResetDataItems();
  items_.SetHostVariable("a", 2);
  items_.SetHostVariable("c", 3);
  items_.AddMissingHostItems();
  items_.AddMissingHostItems();
  ASSERT_EQ(items_.DataItems.Count(), 3);
  EXPECT_EQ(items_.DataItems.At(0)->Name, "A");
  EXPECT_EQ(items_.DataItems.At(2)->Name, "C");
}

}  // namespace
}  // namespace tarvel
