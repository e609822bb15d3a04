// Collections: ordered lists of items of one item class that the
// collection owns. An item knows its collection and its position; freeing
// an item takes it out of its collection, freeing the collection frees its
// items. Named items carry a name that the collection can look up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rtl/object.h"

namespace tarvel {

class TCollection;

class TCollectionItem : public TPersistent {
public:
  TCollectionItem() = default;
  // Joins Collection at its end (none: joins nothing).
  explicit TCollectionItem(TCollection* Collection);
  // Leaves the collection.
  ~TCollectionItem() override;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  TCollection* Collection() const { return FCollection; }
  // Leaves the present collection and joins Value at its end.
  void SetCollection(TCollection* Value);
  // The position in the collection, -1 without one.
  int Index() const;
  // Moves the item to Value; EListError for a position outside the
  // collection.
  void SetIndex(int Value);

  // What a list of items shows for this one: the text set last, or the
  // class name while none is set.
  virtual std::string DisplayName() const;
  virtual void SetDisplayName(const std::string& Value);

  std::string ClassName() const override { return "TCollectionItem"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

protected:
  // Tells the collection that this item changed.
  void Changed();

private:
  friend class TCollection;
  TCollection* FCollection = nullptr;  // not owned: the owner of this item
  std::string FDisplayName;
};

class TNamedItem : public TCollectionItem {
public:
  using TCollectionItem::TCollectionItem;
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  // The name is the display name.
  std::string DisplayName() const override;
  void SetDisplayName(const std::string& Value) override { SetName(Value); }

  std::string ClassName() const override { return "TNamedItem"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

private:
  std::string FName;
};

class TCollection : public TPersistent {
public:
  // Items of TCollectionItem.
  TCollection();
  // ItemClass must descend from TCollectionItem and be constructible;
  // else EListError.
  explicit TCollection(const TClassRef& ItemClass);
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  const TClassRef& ItemClass() const { return *FItemClass; }
  // Only while the collection is empty (EListError otherwise); the same
  // checks as the constructor.
  void SetItemClass(const TClassRef& Value);

  int Count() const { return static_cast<int>(FItems.size()); }
  // EListError "List index out of bounds (%d)" outside the collection.
  TCollectionItem* Items(int Index) const;
  // A new item of the item class, at the end or at Index (0 to Count).
  TCollectionItem* Add();
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();

  // Changes made between BeginUpdate and the matching EndUpdate notify
  // once, at the end. An EndUpdate without BeginUpdate does nothing.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // The position of the first named item called Name (without regard to
  // case), -1 when none is.
  int IndexOfName(std::string_view Name) const;
  // Whether the item class is a class of named items.
  bool HasNamedItems() const;

  // Items copied one by one (each new item assigned from the source's).
  void Assign(const TPersistent& Source) override;

  std::string ClassName() const override { return "TCollection"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

protected:
  // Told of every change outside BeginUpdate ... EndUpdate: Item is the
  // item that changed, or null when the list of items changed.
  virtual void Update(TCollectionItem* Item) {}

private:
  friend class TCollectionItem;
  static const TClassRef& CheckedItemClass(const TClassRef& ItemClass);
  void InsertItem(TCollectionItem* Item, int Index);
  void RemoveItem(TCollectionItem* Item);
  void MoveItem(int CurIndex, int NewIndex);
  void Changed(TCollectionItem* Item);
  [[noreturn]] static void IndexError(int Index);

  const TClassRef* FItemClass;
  std::vector<TCollectionItem*> FItems;  // owned
  int FUpdateCount = 0;
};

}  // namespace tarvel
