// The data item tables of an engine. Each is ordered by name without regard
// to letter case and searched by bisection; a new item goes before any item
// of the same name, so the newest of a name is the one found (a constant a
// script declares hides a host item of that name for that compilation).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "script/engine/data_item.h"
#include "script/engine/host_value.h"

namespace tarvel {

class TDataItemTable {
public:
  TDataItemTable() = default;
  ~TDataItemTable();
  TDataItemTable(const TDataItemTable&) = delete;
  TDataItemTable& operator=(const TDataItemTable&) = delete;

  int Count() const { return static_cast<int>(Entries_.size()); }
  // Null outside the table. Inline: each run of a page goes over every
  // item (hundreds with the object libraries) more than once.
  TDataItem* At(int index) const {
    return index >= 0 && index < Count() ? Entries_[static_cast<size_t>(index)].Item : nullptr;
  }
  // The place of the first item whose name is not less than name.
  int LowerBound(std::string_view name) const;
  // The newest item of that name, or nullptr.
  TDataItem* Find(std::string_view name) const;
  // The place of this very item, or -1.
  int IndexOf(const TDataItem* item) const;

  // Inserts an item the table owns and frees.
  TDataItem* Insert(std::unique_ptr<TDataItem> item);
  // Inserts an item owned elsewhere (a host item seen by the script).
  TDataItem* InsertShared(TDataItem* item);
  // Takes the item out, freeing it if the table owns it; false if absent.
  bool Remove(const TDataItem* item);
  // Frees the owned items and empties the table.
  void Clear();
  // Clears the table and lets it see every item of other, already in
  // order, without comparing a name.
  void ShareAll(const TDataItemTable& other);
  // Exchanges the items, with their ownership, with other.
  void Swap(TDataItemTable& other) noexcept { Entries_.swap(other.Entries_); }

private:
  struct TEntry {
    TDataItem* Item;
    bool Owned;
  };
  TDataItem* Place(TDataItem* item, bool owned);

  std::vector<TEntry> Entries_;
};

// An engine's two tables and the operations by which the host puts its
// data items in. The engine calls these after its own checks (nothing while
// a run is in progress) and marks itself not compiled where they change the
// host items.
class TItemTables {
public:
  TDataItemTable HostItems;  // the host data items (owned)
  TDataItemTable DataItems;  // what a compiled script sees: the host items and the script's own

  // A new host item is a variable (a constant); an existing one of the name
  // just takes the normalized value.
  void SetHostVariable(std::string_view name, const THostValue& v);
  void SetHostConstant(std::string_view name, const THostValue& v);
  TDataItem* FindHostItem(std::string_view name) const { return HostItems.Find(name); }
  TDataItem* HostItemAt(int index) const { return HostItems.At(index); }
  // Raises Exception "No Variable defined with this name: \"<name>\"" when
  // there is no such host item.
  void RemoveHostItem(std::string_view name);
  void ClearHostItems();

  // Like SetHostVariable, on DataItems, for an item of the script's own.
  TDataItem* SetDataItem(std::string_view name, const THostValue& v);
  TDataItem* FindDataItem(std::string_view name) const { return DataItems.Find(name); }

  // At the start of a compilation: frees the script's own items and lets
  // the script see every host item.
  void ResetDataItems();
  // At the start of a run: every script variable back to undefined.
  void ClearScriptVariables() { ClearScriptVariables(DataItems); }
  static void ClearScriptVariables(TDataItemTable& items);
  // Lets the script see host items added since the compilation began (a
  // plugin's).
  void AddMissingHostItems();

private:
  template <class Item>
  void SetHostItem(std::string_view name, const THostValue& v);
};

}  // namespace tarvel
