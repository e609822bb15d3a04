/*
 * Checks TStringList as a name=value store, as line-broken or comma-separated text, as a sorted
 * list and as a holder of object pointers. Most tests build a list, change it, and read it back
 * through Text or CommaText, which show content and order in one string. Several tests go on with
 * the same list, so each step depends on the state left by the one before. Change notifications
 * are counted through OnChange.
 */
#include <gtest/gtest.h>

#include <utility>

#include "rtl/exception.h"
#include "rtl/strings.h"

namespace tarvel {
namespace {

TStringList Lines(std::initializer_list<const char*> lines) {
  TStringList list;
  for (const char* l : lines) list.Add(l);
  return list;
}

TEST(NameValueList, ReadingTakesTheFirstMatchWithoutRegardToCase) {
  struct Case {
    std::initializer_list<const char*> lines;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {{"T=orders"}, "t", "orders"},
      {{"T=orders"}, "D", ""},
      {{"a=1", "a=2"}, "a", "1"},
      {{"a="}, "a", ""},
      {{"plain line", "a=x=y"}, "a", "x=y"},     // only the first "=" splits
      {{"a b=1"}, "a b", "1"},
      {{"=v"}, "", "v"},
      {{"no equals", "b=2"}, "no equals", ""},  // lines without "=" are skipped
  };
  for (const Case& c : cases) {
    TStringList list = Lines(c.lines);
    EXPECT_EQ(list.Values(c.name), c.expected) << "name " << c.name;
  }
}

TEST(NameValueList, WritingReplacesAppendsOrDeletesTheFirstMatch) {
  TStringList list = Lines({"a=1", "B=2", "a=3"});
  // The whole line is rewritten, so the name takes the caller's spelling: "a=1" becomes "A=9". The
  // later "a=3" stays as it is.
  list.SetValue("A", "9");
  EXPECT_EQ(list.Text(), "A=9\nB=2\na=3\n");
  list.SetValue("c", "4");
  EXPECT_EQ(list.Text(), "A=9\nB=2\na=3\nc=4\n");
  // An empty value deletes the first matching line instead of storing "a=". For a name that is
  // absent, as below, it adds nothing.
  list.SetValue("a", "");
  EXPECT_EQ(list.Text(), "B=2\na=3\nc=4\n");
  list.SetValue("absent", "");
  EXPECT_EQ(list.Text(), "B=2\na=3\nc=4\n");
}

TEST(StringList, TextSplitsEveryKindOfLineBreak) {
  TStringList list;
  // "\r\n" counts as one break, so the two pairs in a row enclose a single empty line.
  list.SetText("a\r\nb\nc\rd\r\n\r\ne");
  EXPECT_EQ(list.CommaText(), "a,b,c,d,,e");
  list.SetText("");
  EXPECT_EQ(list.Count(), 0);
  // A final break ends the last line and does not begin an empty one.
  list.SetText("x\n");
  EXPECT_EQ(list.Count(), 1);
}

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
  EXPECT_EQ(Lines({"a", "b c", "d,e", "f\"g", ""}).CommaText(), "a,\"b c\",\"d,e\",\"f\"\"g\",");
  // A lone empty line is written as a pair of quotes; otherwise it would look the same as an empty
  // list.
  EXPECT_EQ(Lines({""}).CommaText(), "\"\"");
  EXPECT_EQ(Lines({}).CommaText(), "");
}

TEST(StringList, CommaTextReadsQuotedAndBareItems) {
  struct Case {
    const char* input;
    const char* asText;
  };
  // A comma promises another item, so "a," gives an empty second one, while blanks around a comma
  // add none. A quoted item without its closing quote runs to the end of the input.
  const Case cases[] = {
      {"a,b", "a\nb\n"},
      {"a b", "a\nb\n"},  // blanks separate bare items too
      {"\"b c\",\"d\"\"e\"", "b c\nd\"e\n"},
      {"  a ,  b  ", "a\nb\n"},
      {"a,", "a\n\n"},
      {"a,,b", "a\n\nb\n"},
      {"\"unterminated", "unterminated\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetCommaText(c.input);
    EXPECT_EQ(list.Text(), c.asText) << "input " << c.input;
  }
  TStringList cut;
  // The explicit length carries the text past the embedded NUL, where a plain C string would
  // already stop.
  cut.SetCommaText(std::string_view("a,\x01\0b,c", 7));
  EXPECT_EQ(cut.Text(), "a\n") << "a NUL ends the text";
  TStringList roundTrip = Lines({"x y", "", "q\"", "z"});
  TStringList back;
  back.SetCommaText(roundTrip.CommaText());
  EXPECT_EQ(back.Text(), roundTrip.Text());
}

TEST(StringList, SortedListsFindAndHandleDuplicates) {
  TStringList list;
  list.SetSorted(true);
  for (const char* s : {"pear", "Apple", "fig", "apple"}) list.Add(s);
  EXPECT_EQ(list.CommaText(), "Apple,fig,pear");  // dupIgnore, case-insensitive
  EXPECT_EQ(list.IndexOf("FIG"), 1);
  int index = -1;
  EXPECT_FALSE(list.Find("grape", index));
  // When nothing is found, index receives the place where the text would be inserted: "grape"
  // belongs after "fig", at 2.
  EXPECT_EQ(index, 2);
  // A chosen position could break the order, so Insert is refused while the list is sorted.
  EXPECT_THROW(list.Insert(0, "x"), EStringListError);

  list.Duplicates = TDuplicates::dupError;
  EXPECT_THROW(list.Add("PEAR"), EStringListError);
  list.Duplicates = TDuplicates::dupAccept;
  list.Add("fig");
  EXPECT_EQ(list.CommaText(), "Apple,fig,fig,pear");

  list.SetCaseSensitive(true);
  list.Add("apple");
  // With case now significant, "apple" is a line of its own, sorted just after "Apple" at 0.
  EXPECT_EQ(list.IndexOf("apple"), 1);
}

TEST(StringList, ObjectsIndexesAndErrors) {
  TObject marker;
  TStringList list;
  list.AddObject("one", &marker);
  list.Add("two=2");
  list.Insert(0, "zero");
  EXPECT_EQ(list.IndexOfObject(&marker), 1);
  EXPECT_EQ(list.IndexOfName("TWO"), 2);
  EXPECT_EQ(list.Names(2), "two");
  EXPECT_EQ(list.ValueFromIndex(2), "2");
  // The object pointer travels with its line: "one" moves up to index 0 when "zero" goes to the
  // end, and the marker is then found there.
  list.Move(0, 2);
  EXPECT_EQ(list.CommaText(), "one,two=2,zero");
  EXPECT_EQ(list.GetObject(0), &marker);
  list.Exchange(0, 2);
  EXPECT_EQ(list.GetObject(2), &marker);
  try {
    list.Get(3);
    // Reached only if Get returns normally, so a missing exception cannot pass unnoticed.
    FAIL() << "no error for index 3";
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (3)");
  }
  EXPECT_THROW(list.Delete(-1), EStringListError);

  TStringList copy;
  copy.Assign(list);
  EXPECT_EQ(copy.Text(), list.Text());
  int changes = 0;
  // Attached after Assign, so that only the SetValue call is counted. Replacing a line must report
  // one change, not a deletion and an insertion.
  copy.OnChange = [&](TObject*) { ++changes; };
  copy.SetValue("two", "3");
  EXPECT_EQ(changes, 1);
}

// A list moved from keeps nothing (its lines are not freed twice, which
// the sanitizers would see), and a move assignment is a change.
TEST(StringList, MovingTakesTheLinesAndLeavesAnEmptyList) {
  TObject marker;
  TStringList list;
  list.SetSorted(true);
  list.AddObject("b", &marker);
  list.Add("a");
  TStringList moved(std::move(list));
  EXPECT_EQ(moved.CommaText(), "a,b");
  EXPECT_TRUE(moved.Sorted());
  // Sorting put "a" first although it was added last, so the marker of "b" is at index 1.
  EXPECT_EQ(moved.GetObject(1), &marker);
  EXPECT_EQ(list.Count(), 0);  // NOLINT(bugprone-use-after-move): the moved-from state is what is tested
  // The emptied list must still be usable and accept new lines.
  list.Add("c");
  EXPECT_EQ(list.CommaText(), "c");

  TStringList target;
  target.Add("old");
  int changes = 0;
  target.OnChange = [&](TObject*) { ++changes; };
  target = std::move(moved);
  EXPECT_EQ(target.CommaText(), "a,b");
  // The target's own handler must be called exactly once, even though the move both drops "old"
  // and brings in two lines.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(moved.Count(), 0);  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace tarvel
