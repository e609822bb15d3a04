/*
 * Keeps ordered lists of items that know which collection holds them. InsertItem and RemoveItem
 * update both sides, the collection's FItems and the item's FCollection. A collection deletes the
 * items it still holds, and an item deleted on its own takes itself out of the list. Insertions,
 * removals and moves end in Changed, which calls Update unless a BeginUpdate is still open.
 */
#include "rtl/collections.h"

#include <algorithm>
#include <memory>

#include "rtl/class_ref.h"
#include "rtl/exception.h"
#include "rtl/text.h"

namespace tarvel {

// ---- TCollectionItem -------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

// Delete and Clear rely on this to shrink the list; without it FItems would keep a dangling
// pointer.
TCollectionItem::~TCollectionItem() {
  if (FCollection) FCollection->RemoveItem(this);
}

// Leaves the old collection before joining the new one at its end. Null only detaches the item,
// and no collection will delete it then.
void TCollectionItem::SetCollection(TCollection* Value) {
  if (Value == FCollection) return;
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this, Value->Count());
}

int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  const auto& items = FCollection->FItems;
  return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
  const int current = Index();
  if (current < 0 || current == Value) return;
  FCollection->MoveItem(current, Value);
}

std::string TCollectionItem::DisplayName() const { return FDisplayName.empty() ? ClassName() : FDisplayName; }

void TCollectionItem::SetDisplayName(const std::string& Value) {
  FDisplayName = Value;
  Changed();
}

void TCollectionItem::Changed() {
  if (FCollection) FCollection->Changed(this);
}

const TClassRef& TCollectionItem::ClassType() {
  static const TClassRef ref = TClassDecl<TCollectionItem>("TCollectionItem", &TPersistent::ClassType());
  return ref;
}

// ---- TNamedItem ------------------------------------------------------------

void TNamedItem::SetName(const std::string& Value) {
  FName = Value;
  Changed();
}

// Falls back from the name to the display name, then to the class name.
std::string TNamedItem::DisplayName() const { return FName.empty() ? TCollectionItem::DisplayName() : FName; }

const TClassRef& TNamedItem::ClassType() {
  static const TClassRef ref = TClassDecl<TNamedItem>("TNamedItem", &TCollectionItem::ClassType())
                                   .String("Name", &TNamedItem::Name, &TNamedItem::SetName);
  return ref;
}

// ---- TCollection -----------------------------------------------------------

TCollection::TCollection() : FItemClass(&TCollectionItem::ClassType()) {}

TCollection::TCollection(const TClassRef& ItemClass) : FItemClass(&CheckedItemClass(ItemClass)) {}

TCollection::~TCollection() {
  // Items leave one by one, the last first, as a collection's Clear does.
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
    (*it)->FCollection = nullptr;
    // With FCollection already null, the item's destructor skips RemoveItem, which would erase
    // from FItems during this walk.
    delete *it;
  }
}

const TClassRef& TCollection::ClassType() {
  static const TClassRef ref =
      TClassDecl<TCollection>("TCollection", &TPersistent::ClassType()).Items([](const TCollection& c) {
        return &c.ItemClass();
      });
  return ref;
}

// Returns its argument so that the constructor can check and store in one step. Only the address
// is kept, so the reference must outlive the collection.
const TClassRef& TCollection::CheckedItemClass(const TClassRef& ItemClass) {
  if (!ItemClass.InheritsFrom(&TCollectionItem::ClassType()))
    throw EListError(ItemClass.Name + " is not a class of collection items");
  if (!ItemClass.Construct) throw EListError("Cannot create items of the abstract class " + ItemClass.Name);
  return ItemClass;
}

void TCollection::SetItemClass(const TClassRef& Value) {
  if (&Value == FItemClass) return;
  if (!FItems.empty()) throw EListError("The item class of a collection that holds items cannot change");
  FItemClass = &CheckedItemClass(Value);
}

void TCollection::IndexError(int Index) {
  throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

TCollectionItem* TCollection::Add() { return Insert(Count()); }

TCollectionItem* TCollection::Insert(int Index) {
  if (Index < 0 || Index > Count()) IndexError(Index);
  std::unique_ptr<TObject> built(FItemClass->Construct());
  auto* item = dynamic_cast<TCollectionItem*>(built.get());
  if (!item) throw EListError(FItemClass->Name + " is not a class of collection items");
  // Until here a failed cast deletes the object; from now on the collection owns it.
  built.release();
  InsertItem(item, Index);
  return item;
}

void TCollection::Delete(int Index) { delete Items(Index); }

// Each delete shortens FItems through the item's destructor, which ends the loop. An empty
// collection sends no notification.
void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  while (!FItems.empty()) delete FItems.back();
  EndUpdate();
}

// Index must lie between 0 and Count, and Item must have left any former collection.
void TCollection::InsertItem(TCollectionItem* Item, int Index) {
  FItems.insert(FItems.begin() + Index, Item);
  Item->FCollection = this;
  Changed(nullptr);
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  std::erase(FItems, Item);
  Item->FCollection = nullptr;
  Changed(nullptr);
}

// NewIndex is the place in the finished list: moving 0 to 2 in A B C D leaves B C D, then gives B
// C A D. The check precedes the erase, so a bad index changes nothing.
void TCollection::MoveItem(int CurIndex, int NewIndex) {
  if (NewIndex < 0 || NewIndex >= Count()) IndexError(NewIndex);
  TCollectionItem* item = FItems[static_cast<size_t>(CurIndex)];
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, item);
  Changed(nullptr);
}

// A null Item stands for the list as a whole. Calls made during an update are dropped, not queued.
void TCollection::Changed(TCollectionItem* Item) {
  if (FUpdateCount == 0) Update(Item);
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

// Brackets nest: Assign raises the count to 1, its Clear to 2 and back, and only the final drop to
// 0 notifies.
void TCollection::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) Changed(nullptr);
}

bool TCollection::HasNamedItems() const { return FItemClass->InheritsFrom(&TNamedItem::ClassType()); }

int TCollection::IndexOfName(std::string_view Name) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (auto* named = dynamic_cast<const TNamedItem*>(FItems[i]); named && SameText(named->Name(), Name))
      return static_cast<int>(i);
  return -1;
}

// Fills the list with new items of this collection's own item class. Self-assignment returns
// early, since Clear would destroy the source.
void TCollection::Assign(const TPersistent& Source) {
  auto* other = dynamic_cast<const TCollection*>(&Source);
  if (!other) return TPersistent::Assign(Source);
  if (other == this) return;
  BeginUpdate();
  try {
    Clear();
    for (TCollectionItem* item : other->FItems) Add()->Assign(*item);
  } catch (...) {
    // Closes the bracket on failure too, or later changes would stay silent; items added so far
    // remain.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

}  // namespace tarvel
