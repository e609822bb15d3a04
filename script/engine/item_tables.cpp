/*
 * Keeps data items sorted by name and stores normalized host values in them. HostItems owns the
 * host items, and DataItems refers to the same objects without owning them, so a value set through
 * one table shows in the other. A shared entry must therefore leave DataItems before its host item
 * is freed.
 */
#include "script/engine/item_tables.h"

#include <algorithm>

#include "rtl/exception.h"
#include "rtl/text.h"

namespace tarvel {

// --- TDataItemTable --------------------------------------------------------

TDataItemTable::~TDataItemTable() { Clear(); }

int TDataItemTable::LowerBound(std::string_view name) const {
  auto it = std::lower_bound(Entries_.begin(), Entries_.end(), name,
                             [](const TEntry& e, std::string_view n) { return CompareText(e.Item->Name, n) < 0; });
  return static_cast<int>(it - Entries_.begin());
}

TDataItem* TDataItemTable::Find(std::string_view name) const {
  // For a name after the last item LowerBound gives Count(), and At answers that with null.
  TDataItem* item = At(LowerBound(name));
  return (item && SameText(item->Name, name)) ? item : nullptr;
}

int TDataItemTable::IndexOf(const TDataItem* item) const {
  // Items of one name stand side by side, so the scan begins at the first of them and compares
  // addresses until the name changes.
  for (int i = LowerBound(item->Name); i < Count() && SameText(At(i)->Name, item->Name); ++i) {
    if (At(i) == item) return i;
  }
  return -1;
}

TDataItem* TDataItemTable::Place(TDataItem* item, bool owned) {
  Entries_.insert(Entries_.begin() + LowerBound(item->Name), TEntry{item, owned});
  return item;
}

TDataItem* TDataItemTable::Insert(std::unique_ptr<TDataItem> item) {
  Place(item.get(), true);  // if this throws, item still frees the item
  return item.release();
}

TDataItem* TDataItemTable::InsertShared(TDataItem* item) { return Place(item, false); }

bool TDataItemTable::Remove(const TDataItem* item) {
  int i = IndexOf(item);
  if (i < 0) return false;
  // The copy keeps the pointer and the ownership flag once erase has destroyed the entry.
  TEntry entry = Entries_[size_t(i)];
  Entries_.erase(Entries_.begin() + i);
  if (entry.Owned) delete entry.Item;
  return true;
}

void TDataItemTable::Clear() {
  std::vector<TEntry> entries;
  // The table is already empty while the items are freed, so no entry in it points to a deleted
  // item.
  entries.swap(Entries_);
  for (const TEntry& e : entries) {
    if (e.Owned) delete e.Item;
  }
}

void TDataItemTable::ShareAll(const TDataItemTable& other) {
  // The other table must not be this one, since its entries would be gone before they are copied.
  Clear();
  Entries_.reserve(other.Entries_.size());
  for (const TEntry& e : other.Entries_) Entries_.push_back(TEntry{e.Item, false});
}

// --- TItemTables -----------------------------------------------------------

template <class Item>
void TItemTables::SetHostItem(std::string_view name, const THostValue& v) {
  TValue value = NormalizeValue(v);
  // An existing item keeps its object and its class, so pointers to it stay valid, and
  // SetHostConstant on a variable leaves it a variable.
  if (TDataItem* existing = HostItems.Find(name)) {
    existing->SetValue(std::move(value));
    return;
  }
  auto item = std::make_unique<Item>(name);
  item->SetValue(std::move(value));
  item->IsGlobal = true;
  HostItems.Insert(std::move(item));
}

void TItemTables::SetHostVariable(std::string_view name, const THostValue& v) { SetHostItem<TVariable>(name, v); }

void TItemTables::SetHostConstant(std::string_view name, const THostValue& v) { SetHostItem<TConstant>(name, v); }

void TItemTables::RemoveHostItem(std::string_view name) {
  TDataItem* item = HostItems.Find(name);
  if (!item) throw Exception("No Variable defined with this name: \"" + std::string(name) + "\"");
  // This goes first because the search reads the item's name. It goes by address, so a script item
  // of the same name stays.
  DataItems.Remove(item);
  HostItems.Remove(item);
}

void TItemTables::ClearHostItems() {
  for (int i = 0; i < HostItems.Count(); ++i) DataItems.Remove(HostItems.At(i));
  HostItems.Clear();
}

TDataItem* TItemTables::SetDataItem(std::string_view name, const THostValue& v) {
  TValue value = NormalizeValue(v);
  TDataItem* item = DataItems.Find(name);
  // When the item found is a shared host item, the host's own value changes.
  if (!item) item = DataItems.Insert(std::make_unique<TVariable>(name));
  item->SetValue(std::move(value));
  return item;
}

void TItemTables::ResetDataItems() { DataItems.ShareAll(HostItems); }

void TItemTables::ClearScriptVariables(TDataItemTable& items) {
  for (int i = 0; i < items.Count(); ++i) {
    TDataItem* item = items.At(i);
    // Items made by SetHostItem are global and keep their values between runs; the cast passes
    // over constants.
    if (!item->IsGlobal && dynamic_cast<TVariable*>(item)) item->Clear();
  }
}

void TItemTables::AddMissingHostItems() {
  for (int i = 0; i < HostItems.Count(); ++i) {
    TDataItem* item = HostItems.At(i);
    // The test is by address, so a repeated call adds nothing twice, and a script item of the same
    // name does not keep a host item out.
    if (DataItems.IndexOf(item) < 0) DataItems.InsertShared(item);
  }
}

}  // namespace tarvel
