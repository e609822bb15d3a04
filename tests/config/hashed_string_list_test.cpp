/*
 * Checks the string hash and the list that uses it for lookups ignoring case. The hash is tested
 * through two subclasses, one opening up its key function and one forcing collisions; the list is
 * tested through its results, above all that the newest of equal lines wins and that no change
 * leaves a stale index.
 */
#include <gtest/gtest.h>

#include "config/hashed_string_list.h"

namespace tarvel::testing {
namespace {

// The using-declaration makes HashKey public so the tests can call it.
class VisibleHash : public TStringHash {
public:
  using TStringHash::TStringHash;
  using TStringHash::HashKey;
};

// Every key in one bucket, so lookups must walk and compare whole keys.
class OneBucketHash : public TStringHash {
public:
  using TStringHash::TStringHash;

protected:
  uint32_t HashKey(std::string_view) const override { return 7; }
};

TEST(StringHash, RotatesLeftByTwoAndXorsEachByte) {
  VisibleHash hash;
  EXPECT_EQ(hash.HashKey(""), 0u);
  EXPECT_EQ(hash.HashKey("A"), 0x41u);
  // 0x41 shifted left by two is 0x104, and XOR with 0x42 gives 0x146.
  EXPECT_EQ(hash.HashKey("AB"), (0x41u << 2) ^ 0x42u);
  // Seventeen bytes push the first one's bits round past bit 31.
  std::string key(17, '\xFF');
  uint32_t expected = 0;
  // The first byte is rotated sixteen more times by two bits, a full turn of 32, so a plain shift
  // would lose it.
  for (int i = 0; i < 17; ++i) expected = ((expected << 2) | (expected >> 30)) ^ 0xFFu;
  EXPECT_EQ(hash.HashKey(key), expected);
}

TEST(StringHash, FindsExactKeysNewestFirstAndMinusOneOtherwise) {
  OneBucketHash hash(16);
  hash.Add("ODBC", 1);
  hash.Add("odbc", 2);
  hash.Add("ODBC", 3);
  EXPECT_EQ(hash.FindValue("ODBC"), 3);
  EXPECT_EQ(hash.FindValue("odbc"), 2);
  // A prefix of a stored key in the same bucket must not match.
  EXPECT_EQ(hash.FindValue("ODB"), -1);
  hash.Clear();
  EXPECT_EQ(hash.FindValue("ODBC"), -1);
}

TEST(HashedStringList, FindsTheLastLineEqualApartFromCase) {
  THashedStringList list;
  list.Add("Oracle");
  list.Add("ODBC");
  list.Add("oracle");
  EXPECT_EQ(list.FindLine("ORACLE"), 2);
  EXPECT_EQ(list.FindLine("odbc"), 1);
  EXPECT_EQ(list.IndexOf("Oracle"), 2);
  EXPECT_EQ(list.FindLine("Server"), -1);
}

// A lookup follows each change, so an index left over from before it would give a wrong line.
TEST(HashedStringList, EveryChangeRebuildsTheIndex) {
  THashedStringList list;
  list.Add("a");
  list.Add("b");
  EXPECT_EQ(list.FindLine("b"), 1);
  list.Insert(0, "z");
  EXPECT_EQ(list.FindLine("b"), 2);
  list.Delete(0);
  EXPECT_EQ(list.FindLine("b"), 1);
  list.Put(1, "c");
  EXPECT_EQ(list.FindLine("b"), -1);
  EXPECT_EQ(list.FindLine("C"), 1);
  list.Clear();
  EXPECT_EQ(list.FindLine("c"), -1);
}

// Releasing a chain of 200000 entries by recursion could exhaust the stack.
TEST(HashedStringList, ManyEqualLinesMakeOneLongChainThatIsFreedSafely) {
  auto list = std::make_unique<THashedStringList>();
  for (int i = 0; i < 200000; ++i) list->Add("section");
  EXPECT_EQ(list->FindLine("SECTION"), 199999);
  list.reset();
}

TEST(HashedStringList, ObjectsAreCarriedNotOwned) {
  TObject object;
  {
    THashedStringList list;
    list.AddObject("x", &object);
    EXPECT_EQ(list.GetObject(list.FindLine("X")), &object);
  }
  // Reads the object after the list is gone, which would fail had the list deleted it.
  EXPECT_EQ(object.ClassName(), "TObject");
}

}  // namespace
}  // namespace tarvel::testing
