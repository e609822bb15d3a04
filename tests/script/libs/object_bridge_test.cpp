// The object bridge through scripts: classes, constructors and
// destructors, every property kind, dispatch to ancestors, the bridge's
// messages, tracking and release, publishing.
#include <gtest/gtest.h>

#include <memory>

#include "rtl/text.h"
#include "script/engine/type_of.h"
#include "script/libs/event_bindings.h"
#include "script/libs/method_func.h"
#include "script/libs/property_accessor.h"
#include "tests/script/libs/object_fixture.h"

namespace tarvel::testing {
namespace {

// Checks the bridge from two sides: the text a script run gives back, and the C++ objects,
// registry and counters that the run leaves behind. Each fixture test gets its own engine and page
// through S, while the bridge itself is the one shared instance, so counters and tracked objects
// are compared with values taken beforehand. Objects made with Create last until the end of their
// run, and those made with CreatePersistent stay for later runs and for inspection from C++. The
// last test unloads the bridge and then needs a newly built TObjectScript to register the classes
// again.
struct TCase {
  std::string Script;
  std::string Expected;
};

class ObjectBridge : public ::testing::Test {
protected:
  TObjectScript S;
};

TEST_F(ObjectBridge, ClassesAreConstantsAndHandlesLieInTheirRange) {
  // Send must print a bare number here: an error text starting with "! " would make std::stoi
  // throw and fail the test.
  EXPECT_TRUE(InHandleRange(std::stoi(S.Run("Send(TGadget)"))));
  EXPECT_NE(S.Run("Send(TGadget)"), S.Run("Send(TSubGadget)"));
  // Send writes its arguments without separators, so "2620" reads as 2, 6, 2 and 0 for the four
  // constants.
  EXPECT_EQ(S.Run("Send(mbMiddle, ssDouble, clBlue, NIL)"), "2620");
  // The gadget is released when this run ends, so the number is tested for its range and not used
  // as an object.
  const std::string handle = S.Run("Send(TGadget.Create(Page))");
  EXPECT_TRUE(InHandleRange(std::stoi(handle))) << handle;
}

// One function serves both directions: with the object alone it reads, with a second argument it
// writes. A write also answers with a value, so Send(Count(g, 9)) gives 9. Booleans print as -1
// and 0, and a set reads back without brackets or spaces. Letter shows that the answer of a write
// need not be what is stored: it answers z, yet reads empty before and after.
TEST_F(ObjectBridge, PropertiesOfEveryKindAreWrittenAndReadBack) {
  const TCase cases[] = {
      {"g := TGadget.Create(Page); Count(g, 7); Send(Count(g))", "7"},
      {"g := TGadget.Create(Page); Send(Count(g, 9))", "9"},
      {"g := TGadget.Create(Page); Color(g, clBlue); Send(Color(g))", "2"},
      {"g := TGadget.Create(Page); Enabled(g, true); Send(Enabled(g))", "-1"},
      {"g := TGadget.Create(Page); Ratio(g, 2.0); Send(Ratio(g) / 4)", "0.5"},
      {"g := TGadget.Create(Page); Caption(g, '12'); Send(Caption(g) + '!')", "12!"},
      {"g := TGadget.Create(Page); Colors(g, 'clRed, clBlue'); Send(Colors(g))", "clRed,clBlue"},
      {"g := TGadget.Create(Page); Colors(g, '[clGreen]'); Send(Colors(g))", "clGreen"},
      {"g := TGadget.Create(Page); Colors(g, ''); Send('<', Colors(g), '>')", "<>"},
      {"g := TGadget.Create(Page); Extra(g, 'x'); Send(Extra(g)); Extra(g, 1.5); Send(Extra(g))", "x1.5"},
      {"g := TGadget.Create(Page); Send(Serial(g))", "42"},
      {"g := TGadget.Create(Page); h := TGadget.Create(Page); Name(h, 'H'); Link(g, h); Send(Name(Link(g)))", "H"},
      {"g := TGadget.Create(Page); Name(g, 'First'); Tag(g, -3); Send(Name(g), Tag(g))", "First-3"},
      {"g := TGadget.Create(Page); _Script(g, 'abc'); Send(_Script(g))", "abc"},
      {"g := TGadget.Create(Page); Send('<', Letter(g), '>', Letter(g, 'z'), '<', Letter(g), '>')", "<>z<>"},
  };
  // Streaming the script names the failing case, which the loop would otherwise hide.
  for (const TCase& c : cases) EXPECT_EQ(S.Run(c.Script), c.Expected) << c.Script;
}

TEST_F(ObjectBridge, StoredValuesReachTheHostObject) {
  // The object has to be persistent: one made with Create would be released at the end of this
  // run, before the host could look at it.
  S.Run("CreatePersistent(TGadget, 'G', Page)");
  // The cast gives null both for a missing component and for one of another class, so the
  // assertion below has to come before the first use of g.
  auto* g = dynamic_cast<TGadget*>(S.Objects->Page->FindComponent("G"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(S.Run("Enabled(G, true)"), "");
  EXPECT_EQ(g->EnabledStored, 1) << "true is stored as the ordinal 1";
  EXPECT_EQ(S.Run("Enabled(G, false)"), "");
  EXPECT_EQ(g->EnabledStored, 0);
  EXPECT_EQ(S.Run("Letter(G, 'z')"), "");
  EXPECT_EQ(g->Letter, 'q') << "a character property stores nothing";
  EXPECT_EQ(S.Run("Colors(G, 'clGreen,clBlue'); Color(G, 1)"), "");
  // A set is stored as bits numbered by ordinal: clGreen is 1 and clBlue is 2, so the value is 2 +
  // 4 = 6.
  EXPECT_EQ(g->Colors, 6);
  EXPECT_EQ(g->Color, TColor::clGreen);
  EXPECT_EQ(S.Run("Extra(G, 5)"), "");
  // std::get throws if the variant holds another alternative, so this also checks that 5 arrived
  // as a whole number and not as a float or text.
  EXPECT_EQ(std::get<int64_t>(g->Extra), 5);
}

TEST_F(ObjectBridge, PublishedPropertiesBecomeFunctionsWithTheirPatterns) {
  TObjectBridge& b = TObjectBridge::Instance();
  const TRegisteredMethod* serial = b.FindMethod("Serial");
  ASSERT_NE(serial, nullptr);
  EXPECT_EQ(serial->ResultType, tcInteger) << "read-only: a reader only";
  // A pattern lists the argument types with tabs between them. A lone "32" is the reading call,
  // which takes just the object.
  EXPECT_EQ(serial->Entries.at(0).Patterns, std::vector<std::string>{"32"});
  const TRegisteredMethod* enabled = b.FindMethod("Enabled");
  EXPECT_EQ(enabled->ResultType, tcBoolean | tcVoid);
  // A writable property has a second pattern, with the value after the object. Its result type
  // also includes tcVoid, which the read-only Serial lacks.
  EXPECT_EQ(enabled->Entries.at(0).Patterns, (std::vector<std::string>{"32", "32\t2"}));
  // Extra takes values of different types, as the text and the float in the read-back test show,
  // so its result type is not narrowed to one.
  EXPECT_EQ(b.FindMethod("Extra")->ResultType, tcAll | tcVoid);
  EXPECT_EQ(b.FindMethod("_Script")->Name, "_Script");
  // The underscore belongs to the registered name; the property cannot be reached without it.
  EXPECT_EQ(b.FindMethod("Script"), nullptr);
  EXPECT_EQ(b.FindMethod("Big"), nullptr) << "64-bit integers are not exposed";
  EXPECT_EQ(b.FindMethod("OnChange")->Entries.at(0).Kind, mkEvent);
  EXPECT_TRUE(b.IsRegistered(&TGadgetItem::ClassType())) << "a component's collection gives its item class";
  // The counter shows that the item class was really obtained by asking the collection class. It
  // is compared with zero because the exact number of requests is not part of the rule.
  EXPECT_GT(TGadgetItems::ItemClassAsked.load(), 0);
  EXPECT_TRUE(b.IsRegistered(&TComponent::ClassType()));
  // Having a class reference is not enough to be registered, as the engine's own class shows.
  EXPECT_FALSE(b.IsRegistered(&TWebScript::ClassType()));
}

TEST_F(ObjectBridge, ReadOnlyAndUnsetClassPropertiesFailInTheEngine) {
  EXPECT_EQ(S.Run("g := TGadget.Create(Page);\nSerial(g, 1)"),
            "! RUNTIME ERROR: Too many arguments for function SERIAL! [line: 2, column: 1]");
  const std::string unset = S.Run("g := TGadget.Create(Page); Send(Link(g))");
  // An unset link comes back as the integer 0, which fails the check of the result type. Searching
  // backwards from position 0 can match just at the start, which makes this a test of the prefix.
  EXPECT_EQ(unset.rfind("! RUNTIME ERROR: Function LINK returns type INTEGER instead of", 0), 0u) << unset;
}

TEST_F(ObjectBridge, SubclassesShareTheAncestorsEntry) {
  const TRegisteredMethod* twice = TObjectBridge::Instance().FindMethod("Twice");
  ASSERT_NE(twice, nullptr);
  ASSERT_EQ(twice->Classes.size(), 1u) << "same result types: the pattern joins the ancestor's entry";
  // The subclass adds the pattern for its own argument type to the ancestor's, so one entry
  // accepts both calls.
  EXPECT_EQ(twice->Entries[0].Patterns, (std::vector<std::string>{"32\t4", "32\t8"}));
  // The output is 8 and then 4. The subclass's pattern lets 1.5 through, but the callback that
  // answers works on whole numbers and doubles 2; doubling 1.5 itself would have given 3.
  EXPECT_EQ(S.Run("s := TSubGadget.Create(Page); Send(Twice(s, 4), Twice(s, 1.5))"), "84") << "the ancestor's callback";
  EXPECT_EQ(S.Run("s := TSubGadget.Create(Page); Caption(s, 'sub'); Send(Caption(s))"), "sub");
}

// The position is that of the function's name, not of its argument: in "  Send(Count(n))" it is
// column 8, where Count starts. A freed object as first argument gives the message about the
// variable, while a freed object or one of the wrong class as the value of Link gives the message
// about the property.
TEST_F(ObjectBridge, MessagesNameTheFunctionTheClassAndThePlace) {
  const TCase cases[] = {
      {"n := TNote.Create(Page);\n  Send(Count(n))",
       "! RUNTIME ERROR: No existe el método COUNT para la clase TNote [line: 2, column: 8]"},
      {"x := 5;\nSend(Make(TGadget))", "! RUNTIME ERROR: MAKE no es un constructor para la clase TGadget [line: 2, column: 6]"},
      {"g := TGadget.Create(Page); h := TGadget.Create(Page); Free(h);\nLink(g, h)",
       "! RUNTIME ERROR: No se puede asignar la propiedad LINK [line: 2, column: 1]"},
      {"g := TGadget.Create(Page);\nLink(g, TNote.Create(Page))",
       "! RUNTIME ERROR: No se puede asignar la propiedad LINK [line: 2, column: 1]"},
      {"g := TGadget.Create(Page);\nFree(g);\nSend(Count(g))",
       "! RUNTIME ERROR: La variable no hace referencia a un objeto [line: 3, column: 6]"},
  };
  for (const TCase& c : cases) EXPECT_EQ(S.Run(c.Script), c.Expected) << c.Script;
  // A class whose entry is the property accessor but that publishes no
  // such property.
  TObjectBridge::Instance().RegisterProperty(TNote::ClassType(), "Ratio", &PropertyAccessor, tcFloat, true);
  // The property is registered after S was set up, so the refresh has to come between the
  // registration and the run that calls Ratio.
  S.Objects->WrapperManager->RefreshAll();
  EXPECT_EQ(S.Run("n := TNote.Create(Page); Send(Ratio(n))"),
            "! RUNTIME ERROR: No existe la propiedad RATIO para la clase TNote [line: 1, column: 31]");
}

TEST_F(ObjectBridge, ConstructedObjectsAreReleasedWhenTheRunEnds) {
  // The counter is static and runs on across tests, so only differences from this value mean
  // anything.
  const int before = TGadget::Destroyed;
  // The count is 1 and not 2 because h is owned by g, and the page counts just its direct
  // components.
  EXPECT_EQ(S.Run("g := TGadget.Create(Page); h := TGadget.Create(g); Send(ComponentCount(Page))"), "1");
  EXPECT_EQ(TGadget::Destroyed - before, 2) << "both released, the owned one once";
  EXPECT_EQ(S.Objects->Page->ComponentCount(), 0);
  EXPECT_EQ(S.Run("g := TGadget.Create(Page); Free(g); Send(ComponentCount(Page))"), "0");
  // The difference is still taken from the start of the test: two gadgets of the first run plus
  // the one freed here. A second release would make it 4.
  EXPECT_EQ(TGadget::Destroyed - before, 3) << "freed by the script, not released a second time";
  const int notes = TNote::Freed;
  EXPECT_EQ(S.Run("n := TNote.Create(Page); Text(n, 'x'); Send(Text(n))"), "x");
  EXPECT_EQ(TNote::Freed - notes, 1) << "not a component: owner ignored, released at the end";
}

TEST_F(ObjectBridge, AHandleFromAnEarlierRunIsNoObject) {
  const std::string handle = S.Run("Send(TGadget.Create(Page))");
  // The number returns once through a host variable and once as a literal in the text. Both are
  // refused by the argument check, since a number counts as an object only while the object behind
  // it is alive.
  S.Engine->SetHostVariable("H", TValue(std::stoi(handle)));
  const std::string second = S.Run("Send(Count(H))");
  EXPECT_NE(second.find("Bad arguments for function \"COUNT\""), std::string::npos) << second;
  const std::string constant = S.Run("Send(Count(" + handle + "))");
  EXPECT_NE(constant.find("Bad arguments for function \"COUNT\""), std::string::npos) << constant;
}

TEST_F(ObjectBridge, PersistentObjectsOutliveTheRun) {
  // The second argument becomes a script variable, usable later in the same run and in the runs
  // that follow.
  EXPECT_EQ(S.Run("CreatePersistent(TGadget, 'Keeper', Page); Caption(Keeper, 'kept')"), "");
  EXPECT_EQ(S.Run("Send(Caption(Keeper), ComponentCount(Page))"), "kept1");
  // A name already taken and a name that is no identifier are both refused.
  EXPECT_EQ(S.Run("CreatePersistent(TGadget, 'Keeper', Page)"),
            "! RUNTIME ERROR: Ya existe una variable con id Keeper [line: 1, column: 1]");
  EXPECT_EQ(S.Run("CreatePersistent(TGadget, '9x', Page)"), "! RUNTIME ERROR: 9x no es un identificador válido. [line: 1, column: 1]");
  // Freeing Keeper leaves the page empty, which also shows that the two refused calls above added
  // no component.
  EXPECT_EQ(S.Run("Free(Keeper); Send(ComponentCount(Page))"), "0");
}

// In the first case the name is found in spite of its case, and position 1 is the second
// component, so both give B. Moving b to position 0 pushes a to 1, and two components remain:
// "BB12".
TEST_F(ObjectBridge, ComponentOperations) {
  const TCase cases[] = {
      {"a := TGadget.Create(Page); Name(a, 'A'); b := TGadget.Create(Page); Name(b, 'B');"
       "Send(Name(FindComponent(Page, 'b')), Name(Components(Page, 1)));"
       "ComponentIndex(b, 0); Send(ComponentIndex(a), ComponentCount(Page))",
       "BB12"},
      // Not found is 0, which is no OBJECT.
      {"Send(FindComponent(Page, 'none'))", "! RUNTIME ERROR: Function FINDCOMPONENT returns type INTEGER instead of OBJECT"},
      {"n := TNote.Create(Page); m := TNote.Create(Page); Text(m, 'copied'); Assign(n, m); Send(Text(n))", "copied"},
      {"n := TNote.Create(Page); g := TGadget.Create(Page); Assign(n, g)",
       "! RUNTIME ERROR: Cannot assign a TGadget to a TNote"},
      {"n := TNote.Create(Page); p := TPlain.Create(Page); Assign(n, p)", "! RUNTIME ERROR: No se puede asingar TPlain a TNote"},
      {"Send(Components(Page, 3))", "! RUNTIME ERROR: List index out of bounds (3)"},
  };
  for (const TCase& c : cases) {
    const std::string got = S.Run(c.Script);
    // Some expected texts leave out the position, so just the beginning is compared. An outcome
    // shorter than expected still fails.
    EXPECT_EQ(got.substr(0, c.Expected.size()), c.Expected) << c.Script << "\n" << got;
  }
}

TEST_F(ObjectBridge, WhatRunsTheScriptCannotBeChangedByIt) {
  // The page is the host's object, so freeing, renaming or moving it is refused for a script.
  for (const char* script : {"Free(Page)", "Destroy(Page)", "Name(Page, 'Other')", "ComponentIndex(Page, 0)"}) {
    const std::string got = S.Run(script);
    EXPECT_NE(got.find("belongs to the server"), std::string::npos) << script << ": " << got;
  }
  // Reading stays allowed, and the unchanged name and tag show that the refused calls had no
  // effect.
  EXPECT_EQ(S.Run("Send(Name(Page), Tag(Page))"), "Page0");
}

TEST_F(ObjectBridge, PublishingTwiceAddsNothing) {
  const int functions = S.Engine->Functions().Count();
  const int items = S.Engine->HostItemCount();
  // S has been published to already, so this is the repeat. A second round that added entries
  // would raise the counts taken above or double the patterns of COUNT.
  TObjectBridge::Instance().PublishRegistry(*S.Engine);
  EXPECT_EQ(S.Engine->Functions().Count(), functions);
  EXPECT_EQ(S.Engine->HostItemCount(), items);
  EXPECT_EQ(S.Engine->FindFunction("COUNT")->PatternCount(), 2);
}

TEST_F(ObjectBridge, IntegersOfOtherEnginesAndForgedHandlesAreNoObjects) {
  TObjectScript other;
  // The object is persistent so that its handle is still live when the other engine tries it. The
  // refusal then comes from the engine being the wrong one and not from a dead object.
  const std::string handle = S.Run("CreatePersistent(TGadget, 'Mine', Page); Send(Mine)");
  // A plain integer to the other engine, whatever the number.
  for (const std::string& forged : {handle, std::string("1073741824"), std::string("2147483647")}) {
    const std::string got = other.Run("Send(Count(" + forged + "))");
    EXPECT_NE(got.find("Arguments: (INTEGER)"), std::string::npos) << forged << ": " << got;
  }
  // The engine that owns the handle can still use the object after the attempts of the other one.
  EXPECT_EQ(S.Run("Send(Count(Mine))"), "0");
}

TEST(ObjectBridgeUnload, DropsTheRegistryAndBindingsAndReleasesWhatIsLeft) {
  TObjectBridge& bridge = TObjectBridge::Instance();
  // Held by pointer, and without the fixture, so that the engine can be destroyed in the middle of
  // the test, after the bridge was unloaded.
  auto s = std::make_unique<TObjectScript>();
  ASSERT_EQ(s->Run("CreatePersistent(TGadget, 'P', Page); OnChange(P, 'x := 1')"), "");
  auto* kept = dynamic_cast<TGadget*>(s->Objects->Page->FindComponent("P"));
  ASSERT_TRUE(kept && kept->OnChange);
  const int destroyed = TGadget::Destroyed;
  // A gadget without an owner, handed to the bridge for release. Unload must destroy this one but
  // leave the persistent P alive, which is why kept may still be read afterwards.
  bridge.Track(new TGadget(nullptr), nullptr, true);
  bridge.Unload();
  EXPECT_EQ(bridge.FindMethod("Fire"), nullptr);
  EXPECT_FALSE(bridge.IsRegistered(&TGadget::ClassType()));
  EXPECT_EQ(BindingCount("OnChange"), 0u);
  EXPECT_FALSE(kept->OnChange) << "the host event was reset";
  EXPECT_EQ(TGadget::Destroyed - destroyed, 1) << "the object still to be freed, and only that one";
  EXPECT_EQ(bridge.TrackedCount(), 0u);
  s.reset();
  // A new TObjectScript after the unload must find its classes registered again, or even the
  // Create in this script would fail.
  TObjectScript again;
  EXPECT_EQ(again.Run("g := TGadget.Create(Page); Count(g, 2); Send(Count(g))"), "2") << "registering starts afresh";
}

}  // namespace
}  // namespace tarvel::testing
