// String lists in scripts: every function with its patterns, member
// syntax, the library's messages, errors of the list itself at the script
// position, files, and lists made by a run released at its end.
#include <gtest/gtest.h>

#include <memory>

#include "rtl/strings.h"
#include "tests/config/temp_file.h"
#include "tests/script/libs/object_fixture.h"

namespace tarvel::testing {
namespace {

// Expected is the whole result of Run. Send puts its values side by side without separators and
// writes true as -1, so "01-11" reads as 0, 1, -1, 1.
struct TCase {
  std::string Script;
  std::string Expected;
};

class ObjectStrings : public ::testing::Test {
protected:
  // A list that the host holds and hands to the engine as the variable H.
  TStringList& HostList() {
    // A second call destroys the list of the first one, so a test must not keep the earlier
    // reference. The fixture holds the list, not the run, so it survives the end of a script and
    // the test can inspect it or run another script on it.
    Host = std::make_unique<TStringList>();
    S.Engine->SetHostVariable("H", TValue(TObjectBridge::Instance().HandOut(Host.get(), S.Engine)));
    return *Host;
  }

  TObjectScript S;
  std::unique_ptr<TStringList> Host;
};

TEST_F(ObjectStrings, FunctionsThroughMemberSyntaxAndCalls) {
  // A few results traced. After the inserts the list is b, a, c; Exchange(0, 2) gives c, a, b,
  // Move(0, 1) gives a, c, b, and Delete(2) leaves a, c. In the sorted list b, d, Find misses 'c'
  // but sets i to 1, the place where it belongs, and finds 'D' at 1 regardless of case. The text
  // of b and "a c" has length 6 because each line ends in one character. Adding 'A' to a sorted
  // list that holds 'a' gives the existing index 0 and leaves the count at 1 until dupAccept is
  // set.
  const TCase cases[] = {
      {"L := TStringList.Create; Send(L.Count, L.Sorted, L.Duplicates, L.CommaText)", "000"},
      // ADD is a word of the language (a type): the method is reached
      // through member syntax only.
      {"L := TStringList.Create; Send(L.Add('b'), L.Add('a'), L.Count)", "012"},
      {"L := TStringList.Create; L.Append('a'); L.Insert(0, 'b'); L.Append('c'); L.Exchange(0, 2);"
       "L.Move(0, 1); L.Delete(2); Send(L.CommaText)",
       "a,c"},
      {"L := TStringList.Create; L.Add('a'); Send(Strings(L, 0, 'z'), L.Strings(0), L.IndexOf('Z'), L.IndexOf('y'))",
       "zz0-1"},
      {"L := TStringList.Create; Values(L, 'k', 'v'); L.Add('plain');"
       "Send(L.Values('K'), L.Count, L.IndexOfName('k'), L.Names(0), '[', L.Names(1), ']')",
       "v20k[]"},
      {"L := TStringList.Create; L.Add('k=v'); Send('<', Values(L, 'k', ''), '>', L.Count)", "<>0"},
      {"L := TStringList.Create; L.CommaText := 'b,\"a c\"'; Send(L.Count, L.Strings(1), Length(L.Text));"
       "L.Text := L.Strings(1); Send(L.Count, L.CommaText)",
       "2a c61\"a c\""},
      {"L := TStringList.Create; L.Add('b'); L.Add('a'); L.Sorted := true; Send(L.CommaText, L.Sorted)", "a,b-1"},
      {"L := TStringList.Create; L.Sorted := true; L.Add('d'); L.Add('b'); i := -5;"
       "Send(L.Find('c', i), i, L.Find('D', i), i)",
       "01-11"},
      {"L := TStringList.Create; i := 7; Send(Find(L, 'x', i), i)", "00"},
      {"L := TStringList.Create; Send(Duplicates(L, 5), L.Duplicates, dupIgnore, dupAccept, dupError)", "55012"},
      {"L := TStringList.Create; L.Sorted := true; Send(L.Add('a'), L.Add('A'), L.Count);"
       "L.Duplicates := dupAccept; L.Add('a'); Send(L.Count)",
       "0012"},
      {"L := TStringList.Create; L.Capacity := 100; L.Add('x'); Send(L.Capacity, Capacity(L, 1))", "1001"},
      {"L := TStringList.Create; M := TStringList.Create; L.Add('a'); M.Add('a'); Send(L.Equals(M));"
       "M.Add('b'); Send(Equals(L, M))",
       "-10"},
      {"L := TStringList.Create; c := TComponent.Create(Page); c.Name := 'C'; d := TComponent.Create(Page);"
       "L.AddObject('x', c); L.Add('y'); L.InsertObject(0, 'w', d);"
       "Send(L.IndexOfObject(c), Name(L.Objects(1)), Name(Objects(L, 2, c)), L.IndexOfObject(L))",
       "1CC-1"},
  };
  for (const TCase& c : cases) EXPECT_EQ(S.Run(c.Script), c.Expected) << c.Script;
}

// Reading and writing share one registered method: the two patterns of the TStrings entry differ
// in whether a value is given. The void flag in the result type goes with the writing form, which
// may stand as a statement.
TEST_F(ObjectStrings, OneFunctionPerNameWithBothPatterns) {
  TObjectBridge& b = TObjectBridge::Instance();
  for (const char* name : {"Objects", "Strings", "Values"}) {
    const TRegisteredMethod* m = b.FindMethod(name);
    ASSERT_NE(m, nullptr) << name;
    const int i = m->IndexOfClass(&TStrings::ClassType());
    // IndexOfClass gives a negative number for a class without an entry, so this must hold before
    // the index is cast to size_t.
    ASSERT_GE(i, 0) << name;
    EXPECT_EQ(m->Entries[static_cast<size_t>(i)].Patterns.size(), 2u) << name;
    EXPECT_TRUE(m->ResultType & tcVoid) << name;
  }
  EXPECT_EQ(S.Engine->FindFunction("VALUES")->PatternCount(), 2);
}

TEST_F(ObjectStrings, MessagesAndErrorsOfTheListAtTheirPosition) {
  const TCase cases[] = {
      {"L := TStringList.Create;\nSend(L.Strings(3))", "! RUNTIME ERROR: List index out of bounds (3) [line: 2, column: 8]"},
      {"L := TStringList.Create; L.Add('a');\n  Count(L, 5)",
       "! RUNTIME ERROR: La propiedad COUNT es de solo lectura [line: 2, column: 3]"},
      {"L := TStringList.Create; c := TComponent.Create(Page);\nEquals(L, c)",
       "! RUNTIME ERROR: La variable no pertence a la clase TStrings [line: 2, column: 1]"},
      {"L := TStringList.Create; L.Sorted := true; L.Duplicates := dupError; L.Add('a');\nL.Add('A')",
       "! RUNTIME ERROR: String list does not allow duplicates [line: 2, column: 3]"},
      {"L := TStringList.Create; L.Add('a');\nL.Capacity := 0",
       "! RUNTIME ERROR: List capacity out of bounds (0) [line: 2, column: 3]"},
      {"L := TStringList.Create; L.Add('a');\nSend(L.Objects(0))",
       "! RUNTIME ERROR: Function OBJECTS returns type INTEGER instead of VOID/OBJECT [line: 2, column: 8]"},
      {"L := TStringList.Create; c := TComponent.Create(Page); L.AddObject('x', c); L.Add('y'); Free(c);"
       "Send(L.IndexOfObject(L));\nSend(L.Objects(0))",
       "! RUNTIME ERROR: The object of line 0 has been freed [line: 2, column: 8]"},
      {"S := TStrings.Create;\nS.Add('x')", "! RUNTIME ERROR: Abstract Error [line: 2, column: 3]"},
      {"S := TStrings.Create;\nSend(S.Text)", "! RUNTIME ERROR: Abstract Error [line: 2, column: 8]"},
      {"L := TStringList.CreatePersistent('Kept', Page)",
       "! RUNTIME ERROR: No existe el método CREATEPERSISTENT para la clase TStringList [line: 1, column: 18]"},
  };
  for (const TCase& c : cases) EXPECT_EQ(S.Run(c.Script), c.Expected) << c.Script;
}

TEST_F(ObjectStrings, CountRefusesAWriteAndLeavesTheList) {
  TStringList& list = HostList();
  list.Add("a");
  // Searching backwards from position 0 makes this a test of the beginning only, so the place in
  // the message is left open.
  EXPECT_EQ(S.Run("Count(H, 5)").rfind("! RUNTIME ERROR: La propiedad COUNT es de solo lectura", 0), 0u);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0), "a");
}

TEST_F(ObjectStrings, UpdatesNestAndNotifyOnceAtTheEnd) {
  TStringList& list = HostList();
  int changes = 0;
  list.OnChange = [&](TObject*) { ++changes; };
  // Two updates are opened, one in each call form, and one is closed, so the level stays at 1
  // after the run and the two Adds notify nobody.
  EXPECT_EQ(S.Run("BeginUpdate(H); H.BeginUpdate; H.Add('a'); H.Add('b'); H.EndUpdate; Send(H.Count)"), "2");
  EXPECT_EQ(list.UpdateCount(), 1);
  EXPECT_EQ(changes, 0);
  // The first EndUpdate brings the level to 0 and notifies once. The second finds nothing open and
  // must not push the level below 0, or the Add after it would not notify.
  EXPECT_EQ(S.Run("EndUpdate(H); EndUpdate(H); H.Add('c')"), "");
  EXPECT_EQ(list.UpdateCount(), 0) << "an extra EndUpdate does nothing";
  EXPECT_EQ(changes, 2) << "one for the whole update, one for the last Add";
}

TEST_F(ObjectStrings, TheSharedCreateServesBothConstructorsByPattern) {
  // Create is called without arguments for the list and with an item class for the collection, and
  // both have to work in one script.
  EXPECT_EQ(S.Run("L := TStringList.Create; C := TCollection.Create(TCollectionItem); L.Add('x'); C.Add;"
                  "Send(L.Count, C.Count)"),
            "11");
  // The extra argument is accepted, and the list works as usual: its first Add gives index 0.
  EXPECT_EQ(S.Run("L := TStringList.Create(Page); Send(L.Add('x'))"), "0") << "a list takes no owner";
}

TEST_F(ObjectStrings, ListsMadeByARunAreReleasedAtItsEndAndFreedOnesOnlyOnce) {
  TObjectBridge& bridge = TObjectBridge::Instance();
  // The bridge is shared by all engines, so the count is compared with its value before the run
  // and not with zero.
  const size_t tracked = bridge.TrackedCount();
  // Sending an object writes its handle as a number, which stoi reads back below. By then the run
  // is over and the handle must no longer lead to a live object.
  const std::string handle = S.Run("L := TStringList.Create; L.Add('x'); S := TStrings.Create; Send(L)");
  EXPECT_EQ(bridge.TrackedCount(), tracked);
  EXPECT_FALSE(bridge.IsLiveObject(std::stoi(handle))) << "destroyed with the end of its run";
  // Both ways of freeing are used, and the release at the end of the run must not touch these
  // lists again.
  EXPECT_EQ(S.Run("L := TStringList.Create; Free(L); M := TStringList.Create; M.Free; Send('freed')"), "freed");
  EXPECT_EQ(bridge.TrackedCount(), tracked);
}

TEST_F(ObjectStrings, UtilityInsertAndDeleteStillWorkOnText) {
  EXPECT_EQ(S.Run("s := 'ac'; Insert('b', s, 2); L := TStringList.Create; L.Add('y'); Insert(L, 0, s);"
                  "Delete(s, 1, 1); Send(s, L.CommaText); Delete(L, 0); Send(L.Count)"),
            "bcabc,y1");
}

TEST_F(ObjectStrings, FilesAreReadAndWrittenAsBytes) {
  TempFolder dir;
  // CR LF, a lone CR and a lone LF each end a line, the blank line counts, and the last line needs
  // no line end: five lines in all. Saving writes a single LF after every line, the last one
  // included.
  const std::string in = dir.Write("in.txt", "x\r\ny\rz\n\nlast");
  const std::string out = dir.Path("out.txt");
  // Paths are pasted into script literals as they are, so a quote in the folder's name would end
  // the literal early.
  EXPECT_EQ(S.Run("L := TStringList.Create; L.LoadFromFile('" + in + "'); Send(L.Count, L.CommaText);"
                  "L.Delete(0); L.SaveToFile('" + out + "')"),
            "5x,y,z,,last");
  EXPECT_EQ(dir.Read("out.txt"), "y\nz\n\nlast\n");
  const std::string missing = dir.Path("none.txt");
  EXPECT_EQ(S.Run("L := TStringList.Create; L.Add('kept');\nL.LoadFromFile('" + missing + "')"),
            "! RUNTIME ERROR: Cannot open file \"" + missing + "\" [line: 2, column: 3]");
  // The folders in this path do not exist, so the file cannot be created.
  const std::string unwritable = dir.Path("no/such/folder.txt");
  EXPECT_EQ(S.Run("L := TStringList.Create;\nL.SaveToFile('" + unwritable + "')"),
            "! RUNTIME ERROR: Cannot create file \"" + unwritable + "\" [line: 2, column: 3]");
}

}  // namespace
}  // namespace tarvel::testing
