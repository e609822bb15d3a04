/*
 * Checks how components own, name and notify each other, and when data modules fire their events.
 * Small subclasses write what happens to them into a journal, and the tests compare it with the
 * exact expected sequence, so order matters as much as content. Children are created with new or
 * Create and left to their owner to delete. Destructors write to the journal too, so it is
 * declared before a stack owner and outlives it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/component.h"
#include "rtl/exception.h"

namespace tarvel {
namespace {

// Records what happens to it in a shared journal.
class Probe : public TComponent {
public:
  // The base constructor registers with the owner first, so SetName already checks the name
  // against the siblings.
  Probe(TComponent* owner, std::string name, std::vector<std::string>* journal)
      : TComponent(owner), Journal(journal) {
    SetName(name);
  }
  ~Probe() override { Journal->push_back("delete " + Name()); }
  std::vector<std::string>* Journal;

protected:
  // Called while the leaving component is being destroyed: its Probe part is already gone, so only
  // TComponent members such as Name() may be used on it. A receiver that is itself being destroyed
  // records nothing.
  void Notification(TComponent* c, TOperation op) override {
    if (op == TOperation::opRemove && !IsDestroying())
      Journal->push_back(Name() + " told of " + c->Name());
  }
};

TEST(Component, OwnerFindsAndDestroysWhatItOwns) {
  std::vector<std::string> journal;
  auto* root = new Probe(nullptr, "Root", &journal);
  auto* a = new Probe(root, "A", &journal);
  auto* b = new Probe(root, "B", &journal);
  EXPECT_EQ(root->ComponentCount(), 2);
  EXPECT_EQ(b->ComponentIndex(), 1);
  // The lookup ignores case: "a" finds "A".
  EXPECT_EQ(root->FindComponent("a"), a);
  EXPECT_EQ(root->FindComponent("missing"), nullptr);
  // A component without an owner has no place in a list, hence -1.
  EXPECT_EQ(root->ComponentIndex(), -1);
  Free(root);
  // The owner's own destructor body runs first, then its components go,
  // last first; the owner is destroying by then, so it hears of no removal.
  std::vector<std::string> expected = {"delete Root", "delete B", "delete A"};
  EXPECT_EQ(journal, expected);
}

TEST(Component, NamesAreCheckedAgainstTheOwner) {
  std::vector<std::string> journal;
  TComponent owner(nullptr);
  new Probe(&owner, "Query1", &journal);
  auto* second = new Probe(&owner, "Query2", &journal);
  try {
    // Case does not make a name different, and the message quotes the spelling that was asked for.
    second->SetName("QUERY1");
    FAIL() << "duplicate name accepted";
  } catch (const EComponentError& e) {
    EXPECT_STREQ(e.what(), "A component named QUERY1 already exists");
  }
  EXPECT_THROW(second->SetName("1abc"), EComponentError);
  EXPECT_THROW(second->SetName("a-b"), EComponentError);
  // An empty name is allowed, but searching for it does not find the unnamed component.
  second->SetName("");
  EXPECT_EQ(owner.FindComponent(""), nullptr);
}

TEST(Component, FreeNotificationTellsTheSubscriberOnce) {
  std::vector<std::string> journal;
  auto* watcher = new Probe(nullptr, "Watcher", &journal);
  auto* source = new Probe(nullptr, "Source", &journal);
  source->FreeNotification(watcher);
  // Subscribing twice must still give a single notice.
  source->FreeNotification(watcher);
  Free(source);
  Free(watcher);  // must not touch the freed source
  std::vector<std::string> expected = {"delete Source", "Watcher told of Source", "delete Watcher"};
  EXPECT_EQ(journal, expected);
}

class Module : public TDataModule {
public:
  Module(TComponent* owner, std::vector<std::string>* journal)
      : TDataModule(owner, "mdTest"), Journal(journal) {
    // The handlers are set in the constructor, so they are in place when Create fires OnCreate on
    // the finished object. By then the name has been made unique.
    OnCreate = [this](TObject*) { Journal->push_back("create " + Name()); };
    OnDestroy = [this](TObject*) { Journal->push_back("destroy " + Name()); };
  }
  std::vector<std::string>* Journal;
};

TEST(DataModule, EventsRunOnceAndNamesAreMadeUnique) {
  std::vector<std::string> journal;
  TComponent owner(nullptr);
  Create<Module>(&owner, &journal);
  Module* second = Create<Module>(&owner, &journal);
  Module* third = Create<Module>(&owner, &journal);
  Free(second);
  Create<Module>(&owner, &journal);  // takes the first number not yet taken
  EXPECT_NE(third, nullptr);
  // Goes last to first: the fourth module, which reused mdTest_1, then mdTest_2, then mdTest.
  owner.DestroyComponents();
  std::vector<std::string> expected = {"create mdTest",     "create mdTest_1",  "create mdTest_2",
                                       "destroy mdTest_1",  "create mdTest_1",  "destroy mdTest_1",
                                       "destroy mdTest_2", "destroy mdTest"};
  EXPECT_EQ(journal, expected);
}

TEST(DataModule, FailingOnCreateFreesTheHalfBuiltInstance) {
  struct Failing : TDataModule {
    explicit Failing(TComponent* o) : TDataModule(o, "mdFail") {
      OnCreate = [](TObject*) { throw Exception("cannot connect"); };
    }
  };
  TComponent owner(nullptr);
  // The exception reaches the caller, and the owner must not keep the failed module in its list.
  EXPECT_THROW(Create<Failing>(&owner), Exception);
  EXPECT_EQ(owner.ComponentCount(), 0);
}

}  // namespace
}  // namespace tarvel
