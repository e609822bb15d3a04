// Event bindings driven by a host object that raises its events, and the
// plain functions that share a method's name.
#include <gtest/gtest.h>

#include "rtl/exception.h"
#include "script/libs/event_bindings.h"
#include "script/libs/method_func.h"
#include "script/libs/utils_lib.h"
#include "tests/script/libs/object_fixture.h"

namespace tarvel::testing {
namespace {

// Each test gets its own engine and one gadget that a script made with CreatePersistent, so G
// outlives the run that made it and scripts of later runs can still name it.
class ObjectEvents : public ::testing::Test {
protected:
  void SetUp() override {
    // An empty result means that the run ended well and sent nothing, since a failure starts with
    // "! ". A fatal failure here keeps the test body from using a null G.
    ASSERT_EQ(S.Run("CreatePersistent(TGadget, 'G', Page)"), "");
    G = dynamic_cast<TGadget*>(S.Objects->Page->FindComponent("G"));
    ASSERT_NE(G, nullptr);
  }

  TObjectScript S;
  TGadget* G = nullptr;
};

TEST_F(ObjectEvents, ReadingWithoutABindingCreatesNothing) {
  // Neither reading an event without code nor clearing it may leave a binding behind. The read
  // gives an empty text, hence "<>".
  EXPECT_EQ(S.Run("Send('<', OnChange(G), '>'); OnChange(G, '')"), "<>");
  EXPECT_EQ(BindingCount("OnChange"), 0u);
  EXPECT_FALSE(G->OnChange);
}

TEST_F(ObjectEvents, CodeIsSetReplacedAndCleared) {
  // The writing form gives back the code it has just set. Doubled quotes in a script literal stand
  // for one, so the bound code is Caption(Sender, 'one').
  EXPECT_EQ(S.Run("Send(OnChange(G, 'Caption(Sender, ''one'')')); Fire(G); Send(' ', Caption(G))"),
            "Caption(Sender, 'one') one");
  EXPECT_EQ(BindingCount("OnChange"), 1u);
  EXPECT_EQ(S.Run("OnChange(G, 'Caption(Sender, ''two'')'); Fire(G); Send(Caption(G), ' ', OnChange(G))"),
            "two Caption(Sender, 'two')");
  EXPECT_EQ(BindingCount("OnChange"), 1u) << "replacing keeps one binding";
  // Caption becomes x between the clearing and Fire; code that was still bound would turn it back
  // into two.
  EXPECT_EQ(S.Run("Send('<', OnChange(G, ''), '>'); Caption(G, 'x'); Fire(G); Send(Caption(G))"), "<>x");
  EXPECT_EQ(BindingCount("OnChange"), 0u);
  EXPECT_FALSE(G->OnChange) << "the host event runs no script code any more";
}

TEST_F(ObjectEvents, TheEventScriptSeesSenderAndTheParentsHostItems) {
  S.Engine->SetHostVariable("GREETING", TValue("hi"));
  EXPECT_EQ(S.Run("OnChange(G, 'Caption(Sender, GREETING + Name(Sender))'); Fire(G); Send(Caption(G))"), "hiG");
}

TEST_F(ObjectEvents, KeyParametersAreReadBack) {
  ASSERT_EQ(S.Run("OnKey(G, 'Key := Key + 1'); OnKeyPress(G, 'Key := ''z''')"), "");
  uint16_t key = 10;
  // The host raises the event itself here, outside any Run. The key travels by reference, so the
  // code's assignment turns 10 into 11.
  G->OnKey(G, key, 0);
  EXPECT_EQ(key, 11);
  char letter = 'a';
  G->OnKeyPress(G, letter);
  EXPECT_EQ(letter, 'z');
  ASSERT_EQ(S.Run("OnKeyPress(G, 'Key := ''''')"), "");
  G->OnKeyPress(G, letter);
  EXPECT_EQ(letter, 'z') << "an empty text leaves the key alone";
}

TEST_F(ObjectEvents, AFailingEventRaisesItsMessagesWhereTheHostRaisedIt) {
  // Binding accepts the broken text without a message; its compile error appears when the event is
  // raised. Column 6 is the semicolon, where an expression should start.
  ASSERT_EQ(S.Run("OnChange(G, 'x := ;')"), "");
  try {
    G->OnChange(G);
    FAIL() << "the event's messages were not raised";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Error: Expression expected. [line: 1, column: 6]\r\nScript compiled with errors. Can't execute!");
  }
  const std::string parent = S.Run("Caption(G, 'before');\nFire(G)");
  EXPECT_EQ(parent.rfind("! RUNTIME ERROR: ", 0), 0u) << parent;
  EXPECT_NE(parent.find("\r\n"), std::string::npos) << parent;
  EXPECT_NE(parent.find("[line: 2, column: 1]"), std::string::npos) << "at the call that raised it: " << parent;
}

TEST_F(ObjectEvents, BindingsGoWithTheEngineThatMadeThem) {
  // Both objects are made without an owner, so the test can free the engine first and still look
  // at the gadget's event afterwards.
  auto* gadget = Create<TGadget>(nullptr);
  auto* engine = Create<TWebScript>(nullptr);
  TObjectBridge::Instance().PublishRegistry(*engine);
  engine->SetHostVariable("H", TValue(TObjectBridge::Instance().HandOut(gadget, engine)));
  engine->SetText("OnChange(H, 'Tag(Sender, 5)')");
  ASSERT_TRUE(engine->Execute()) << engine->Msgs().Items(0).FormattedText();
  ASSERT_TRUE(gadget->OnChange);
  gadget->OnChange(gadget);
  EXPECT_EQ(gadget->Tag(), 5);
  Free(engine);
  EXPECT_FALSE(gadget->OnChange) << "the host event was reset";
  EXPECT_EQ(BindingCount("OnChange"), 0u);
  Free(gadget);
}

TEST_F(ObjectEvents, ABindingOfAFreedObjectIsDroppedAtTheEndOfTheRun) {
  // The one component counted is the fixture's G, as g is already gone by then.
  EXPECT_EQ(S.Run("g := TGadget.Create(Page); OnChange(g, 'x := 1'); Free(g); Send(ComponentCount(Page))"), "1");
  EXPECT_EQ(BindingCount("OnChange"), 0u);
}

TEST_F(ObjectEvents, EventCodeMayClearItsOwnBinding) {
  // The binding is removed while its own code is still running.
  EXPECT_EQ(S.Run("OnChange(G, 'OnChange(Sender, '''')'); Fire(G); Send('<', OnChange(G), '>')"), "<>");
  EXPECT_FALSE(G->OnChange);
}

TEST_F(ObjectEvents, PlainFunctionsSharingAMethodsNameStillWorkOnText) {
  auto* insert = dynamic_cast<TWrapperFunctionFunc*>(S.Engine->FindFunction("INSERT"));
  ASSERT_NE(insert, nullptr) << "the utility library's Insert is wrapped";
  EXPECT_EQ(insert->ResultType & (tcObject | tcVoid), tcObject | tcVoid) << "both result types";
  // Insert makes 'aXbc' and Delete cuts it to 'Xbc'. With an object as first argument the same
  // name reaches the gadget's method, which gives G back.
  EXPECT_EQ(S.Run("s := 'abc'; Insert('X', s, 2); Delete(s, 1, 1); Send(s, ' ', Name(Insert(G, 'x')))"), "Xbc G");
  EXPECT_EQ(S.Run("OnChange(G, 's := ''abc''; Insert(''X'', s, 2); Delete(s, 1, 1); Caption(Sender, s);"
                  "Delete(Sender)'); Fire(G); Send(Caption(G), Tag(G))"),
            "Xbc7");
}

TEST_F(ObjectEvents, ALibraryLeavingTheEngineTakesItsFunctionOutOfTheWrapper) {
  auto* engine = Create<TWebScript>(nullptr);
  // The utility library joins before the registry is published, so its Insert is there to be
  // wrapped. Once it leaves, the wrapper stays without a wrapped function, while POS, which no
  // method shares, is gone.
  auto* utils = Create<TwsUtilsLib>(engine);
  utils->SetScript(engine);
  TObjectBridge::Instance().PublishRegistry(*engine);
  auto* insert = dynamic_cast<TWrapperFunctionFunc*>(engine->FindFunction("INSERT"));
  ASSERT_NE(insert, nullptr);
  utils->SetScript(nullptr);
  EXPECT_EQ(engine->FindFunction("INSERT"), insert) << "the method stays";
  EXPECT_EQ(insert->Wrapped(), nullptr);
  EXPECT_EQ(engine->FindFunction("POS"), nullptr);
  Free(engine);
}

}  // namespace
}  // namespace tarvel::testing
