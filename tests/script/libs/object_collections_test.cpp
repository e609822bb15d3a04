// Collections in scripts: items by position and by name, positions and
// display names, the item class, the library's messages, errors of the
// collection at the script position, and release at the end of the run.
#include <gtest/gtest.h>

#include <memory>

#include "rtl/collections.h"
#include "tests/script/libs/object_fixture.h"

namespace tarvel::testing {
namespace {

// Runs scripts on collections and compares the whole output, including the position in error
// messages. Most scripts build their collection themselves, on top of a common opening that fills
// it with named or plain items. Where the C++ side has to be inspected, or the item class is one
// that scripts cannot name, HostCollection makes the collection and hands it to the engine as H.
// Collections made by a run go with it, while one held by the host keeps its state from run to
// run.
struct TCase {
  std::string Script;
  std::string Expected;
};

// An item class that no library registers.
class TLooseItem : public TCollectionItem {
public:
  std::string ClassName() const override { return "TLooseItem"; }
  // The function-local static gives the same object at each call, so its address can stand for the
  // class, as the registry lookups by address need.
  static const TClassRef& ClassType() {
    static const TClassRef ref = TClassDecl<TLooseItem>("TLooseItem", &TCollectionItem::ClassType());
    return ref;
  }
  // Virtual, so that an item reached through its base class still reports TLooseItem.
  const TClassRef& ClassInfo() const override { return ClassType(); }
};

class ObjectCollections : public ::testing::Test {
protected:
  // A collection that the host holds and hands to the engine as H.
  TCollection& HostCollection(const TClassRef& itemClass) {
    // Host keeps the ownership and the engine gets just a handle. A second call in one test
    // destroys the earlier collection and points H at the new one.
    Host = std::make_unique<TCollection>(itemClass);
    S.Engine->SetHostVariable("H", TValue(TObjectBridge::Instance().HandOut(Host.get(), S.Engine)));
    return *Host;
  }

  TObjectScript S;
  // Declared after S and therefore destroyed before it, while the engine that was given the handle
  // still exists.
  std::unique_ptr<TCollection> Host;
};

// Leaves a at position 0 with the name one and b at position 1 with the name Two. The names are
// set once by assignment and once by a function call, so both forms are used.
constexpr const char* kNamed =
    "C := TCollection.Create(TNamedItem); a := C.Add; a.Name := 'one'; b := C.Add; Name(b, 'Two'); ";
// Script names ignore case: the items are not called c.
constexpr const char* kPlain = "C := TCollection.Create(TCollectionItem); a := C.Add; b := C.Add; z := C.Add; ";

TEST_F(ObjectCollections, ItemsByPositionAndByName) {
  // Positions are renumbered after each change. With a, b and z at 0, 1 and 2, Insert(0) moves a
  // to 1 and z to 3, giving "0134". In the deletion case two items are left with b at 0, then one
  // with z at 0, then none: "20100". A plain item shows its class name until a display name is
  // written; for a named item the display name is the name itself.
  const TCase cases[] = {
      {std::string(kNamed) + "Send(C.Count, C.IndexOf('TWO'), Name(C.Items('ONE')), Name(C.Items(1)), C.IndexOf('x'))",
       "21oneTwo-1"},
      {std::string(kNamed) + "Send(a.DisplayName); b.DisplayName := 'three'; Send(C.IndexOf('three'), b.Name)",
       "one1three"},
      {std::string(kPlain) + "Send(a.DisplayName, DisplayName(b, 'shown'), b.DisplayName)",
       "TCollectionItemshownshown"},
      {std::string(kPlain) + "d := C.Insert(0); Send(d.Index, a.Index, z.Index, C.Count)", "0134"},
      {std::string(kPlain) + "a.Index := 2; Send(b.Index, z.Index, a.Index, Index(b, 0))", "0120"},
      {std::string(kPlain) + "C.Delete(0); Send(C.Count, b.Index); Free(b); Send(C.Count, z.Index); C.Clear;"
                             "Send(C.Count)",
       "20100"},
      {std::string(kNamed) + "D := TCollection.Create(C.ItemClass); x := D.Add; x.Name := 'n'; Send(D.IndexOf('N'))",
       "0"},
  };
  for (const TCase& c : cases) EXPECT_EQ(S.Run(c.Script), c.Expected) << c.Script;
}

TEST_F(ObjectCollections, MessagesAndErrorsOfTheCollectionAtTheirPosition) {
  const TCase cases[] = {
      {std::string(kNamed) + "\nSend(C.Items('three'))",
       "! RUNTIME ERROR: List index out of bounds (-1) [line: 2, column: 8]"},
      {"C := TCollection.Create(TCollectionItem);\nSend(C.IndexOf('x'))",
       "! RUNTIME ERROR: Esta función solo puede usarse con colecciones de TNamedItems. [line: 2, column: 8]"},
      {std::string(kPlain) + "\nSend(C.Items('x'))",
       "! RUNTIME ERROR: Esta función solo puede usarse con colecciones de TNamedItems. [line: 2, column: 8]"},
      {std::string(kPlain) + "\na.Index := 3", "! RUNTIME ERROR: List index out of bounds (3) [line: 2, column: 3]"},
      {std::string(kPlain) + "\nC.Insert(4)", "! RUNTIME ERROR: List index out of bounds (4) [line: 2, column: 3]"},
      {std::string(kPlain) + "\nC.Delete(-1)", "! RUNTIME ERROR: List index out of bounds (-1) [line: 2, column: 3]"},
      {std::string(kPlain) + "\nCount(C, 1)", "! RUNTIME ERROR: La propiedad COUNT es de solo lectura [line: 2, column: 1]"},
      {"\nC := TCollection.Create",
       "! RUNTIME ERROR: TCollection.Create needs the class of its items, as in TCollection.Create(TCollectionItem) "
       "[line: 2, column: 18]"},
      {"\nC := TCollection.Create(Page)",
       "! RUNTIME ERROR: TCollection.Create needs the class of its items, as in TCollection.Create(TCollectionItem) "
       "[line: 2, column: 18]"},
      {"\nC := TCollection.Create(TStringList)",
       "! RUNTIME ERROR: TStringList is not a class of collection items [line: 2, column: 18]"},
  };
  for (const TCase& c : cases) EXPECT_EQ(S.Run(c.Script), c.Expected) << c.Script;
}

TEST_F(ObjectCollections, AnItemClassThatIsNoRegisteredClassFailsTheResultCheck) {
  TCollection& loose = HostCollection(TLooseItem::ClassType());
  // An unregistered item class does not stop ordinary use: adding an item and reading its index
  // work through the registered base class.
  EXPECT_EQ(S.Run("x := H.Add; Send(x.Index, H.Count)"), "01");
  EXPECT_EQ(loose.Count(), 1);
  // Asking for the class itself fails, because there is no class value to give to the script and
  // the integer returned does not pass as a CLASS.
  const std::string got = S.Run("Send(H.ItemClass)");
  EXPECT_EQ(got.rfind("! RUNTIME ERROR: Function ITEMCLASS returns type INTEGER instead of CLASS", 0), 0u) << got;
}

TEST_F(ObjectCollections, UpdatesNest) {
  TCollection& c = HostCollection(TNamedItem::ClassType());
  // Two begins, one in each call form, against one end leave a depth of 1.
  EXPECT_EQ(S.Run("H.BeginUpdate; BeginUpdate(H); H.Add; H.EndUpdate; Send(H.Count)"), "1");
  // The depth outlives the run because the host holds the collection; the next run closes the
  // level left open.
  EXPECT_EQ(c.UpdateCount(), 1);
  EXPECT_EQ(S.Run("EndUpdate(H); H.EndUpdate"), "");
  EXPECT_EQ(c.UpdateCount(), 0);
}

TEST_F(ObjectCollections, CollectionsMadeByARunAreReleasedWithTheirItems) {
  TObjectBridge& bridge = TObjectBridge::Instance();
  // Other objects may be tracked in the shared bridge, so the end is compared with this count and
  // not with zero.
  const size_t tracked = bridge.TrackedCount();
  // SendLn ends the first handle with a line break, so the two numbers can be told apart in the
  // output.
  const std::string handles = S.Run(std::string(kPlain) + "SendLn(C); Send(a)");
  const size_t cut = handles.find("\r\n");
  ASSERT_NE(cut, std::string::npos) << handles;
  EXPECT_FALSE(bridge.IsLiveObject(std::stoi(handles.substr(0, cut))));
  // The item's handle starts two characters after the cut, behind the carriage return and line
  // feed.
  EXPECT_FALSE(bridge.IsLiveObject(std::stoi(handles.substr(cut + 2)))) << "the items went with the collection";
  // Freed within the run, the collection must not be left over for the release at the end; the
  // count below covers both runs.
  EXPECT_EQ(S.Run("C := TCollection.Create(TNamedItem); C.Add; Free(C); Send('freed')"), "freed");
  EXPECT_EQ(bridge.TrackedCount(), tracked);
}

TEST_F(ObjectCollections, InsertIsAMethodForCollectionsAndTheUtilityFunctionForText) {
  // The arguments decide which Insert is meant. Position 0 puts the new item before the one named
  // second, whereas the text function counts from 1 and changes s in place: b at position 2 turns
  // ac into abc.
  EXPECT_EQ(S.Run("C := TCollection.Create(TNamedItem); C.Add.Name := 'second'; x := Insert(C, 0);"
                  "x.Name := 'first'; s := 'ac'; Insert('b', s, 2); Send(s, C.Items(0).Name, C.Items(1).Name)"),
            "abcfirstsecond");
}

}  // namespace
}  // namespace tarvel::testing
