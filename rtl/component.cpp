/*
 * Keeps the tree of owned components and tells interested components when one goes. A component
 * joins its owner's list in its constructor; its destructor tells the subscribers, frees its
 * children and then leaves the owner. Free starts that destruction and runs BeforeDestruction
 * first, while derived parts still exist. A free notification is stored at both ends, so whichever
 * component goes first can remove its pointer from the other.
 */
#include "rtl/component.h"

#include <algorithm>

#include "rtl/exception.h"
#include "rtl/text.h"

namespace tarvel {

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  FState |= csDestroying;
  // Subscribers may unsubscribe while being told; work on a copy.
  std::vector<TComponent*> notifies;
  notifies.swap(FFreeNotifies);
  for (TComponent* c : notifies) {
    // The back link goes before the call, so the subscriber no longer lists this component when it
    // is told.
    c->FFreeNotifies.erase(std::remove(c->FFreeNotifies.begin(), c->FFreeNotifies.end(), this),
                           c->FFreeNotifies.end());
    c->Notification(this, TOperation::opRemove);
  }
  // Children go while FComponents still exists, because each child's destructor calls
  // RemoveComponent here. The derived parts of this object are already gone, so those calls reach
  // the empty TComponent::Notification.
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::AfterConstruction() {}

void TComponent::BeforeDestruction() { FState |= csDestroying; }

void TComponent::SetLoading(bool Loading) {
  if (Loading)
    FState |= csLoading;
  else
    FState &= ~csLoading;
}

void TComponent::SetName(const std::string& NewName) {
  if (NewName == FName) return;
  if (!NewName.empty()) {
    if (!IsValidIdent(NewName))
      throw EComponentError("'" + NewName + "' is not a valid component name");
    // The lookup ignores case and may find this component itself, which lets "query" become
    // "Query". An empty name skips both checks, so several siblings can be unnamed.
    TComponent* other = FOwner ? FOwner->FindComponent(NewName) : nullptr;
    if (other && other != this)
      throw EComponentError("A component named " + NewName + " already exists");
  }
  FName = NewName;
}

void TComponent::SetUniqueName(const std::string& BaseName) {
  std::string name = BaseName;
  // With "Query" and "Query_1" taken, the loop tries "Query_1", then stops at "Query_2". Without
  // an owner the base name is used unchanged; SetName still checks that it is an identifier.
  for (int n = 1; FOwner && FOwner->FindComponent(name) && FOwner->FindComponent(name) != this; ++n)
    name = BaseName + "_" + std::to_string(n);
  SetName(name);
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::SetComponentIndex(int Value) {
  if (!FOwner) return;
  auto& list = FOwner->FComponents;
  if (Value < 0 || Value >= static_cast<int>(list.size()))
    throw EComponentError("List index out of bounds (" + std::to_string(Value) + ")");
  // Value is the final position, counted after the removal: moving A to 2 in A, B, C leaves B, C
  // and gives B, C, A.
  list.erase(std::find(list.begin(), list.end(), this));
  list.insert(list.begin() + Value, this);
}

const TClassRef& TComponent::ClassType() {
  static const TClassRef ref = TClassDecl<TComponent>("TComponent", &TPersistent::ClassType())
                                   .ComponentConstructor()
                                   .String("Name", &TComponent::Name, &TComponent::SetName)
                                   .Integer("Tag", &TComponent::Tag, &TComponent::SetTag);
  return ref;
}

TComponent* TComponent::FindComponent(std::string_view Name) const {
  if (Name.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, Name)) return c;
  return nullptr;
}

// The loop ends because each freed child takes itself out of FComponents in its destructor.
// Reading the last entry anew each time also allows for a child that frees its siblings.
void TComponent::DestroyComponents() {
  while (!FComponents.empty()) Free(FComponents.back());
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  auto add = [](std::vector<TComponent*>& v, TComponent* c) {
    if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
  };
  // Both sides know each other, so whichever goes first can tell the other.
  add(FFreeNotifies, AComponent);
  add(AComponent->FFreeNotifies, this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  auto drop = [](std::vector<TComponent*>& v, TComponent* c) {
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
  };
  drop(FFreeNotifies, AComponent);
  if (AComponent) drop(AComponent->FFreeNotifies, this);
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::InsertComponent(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  // This runs from the base constructor of AComponent, so its derived part and its name are not
  // there yet.
  Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  // The owner is told while AComponent is still in the list and still has its owner.
  Notification(AComponent, TOperation::opRemove);
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), AComponent),
                    FComponents.end());
  AComponent->FOwner = nullptr;
}

void FreeObject(TObject* AObject) {
  if (auto* component = dynamic_cast<TComponent*>(AObject))
    Free(component);
  else
    delete AObject;
}

void Free(TComponent* AComponent) {
  if (!AComponent) return;
  // The virtual call must come before delete: inside the base destructor an override in a derived
  // class would no longer be reached.
  AComponent->BeforeDestruction();
  delete AComponent;
}

TDataModule::TDataModule(TComponent* AOwner, const std::string& StoredName) : TComponent(AOwner) {
  SetUniqueName(StoredName);
}

void TDataModule::AfterConstruction() {
  TComponent::AfterConstruction();
  if (OnCreate) OnCreate(this);
}

void TDataModule::BeforeDestruction() {
  // Read before the base call sets the flag, so a second call does not raise OnDestroy again. The
  // handler itself already sees IsDestroying as true.
  bool first = !IsDestroying();
  TComponent::BeforeDestruction();
  if (first && OnDestroy) OnDestroy(this);
}

}  // namespace tarvel
