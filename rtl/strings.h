// Ordered lists of text lines, each with an optional associated object
// (not owned). The name=value rules are the ones every request parameter
// list, session list, tag parameter list and configuration section uses:
// reading takes the first line whose name matches without regard to case,
// lines without "=" are skipped; writing an empty value deletes the first
// matching line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/object.h"

namespace tarvel {

// The line break Text writes; SetText accepts CR, LF and CR LF.
inline constexpr std::string_view kLineBreak = "\n";

struct TEnumType;

class TStrings : public TPersistent {
public:
  virtual int Count() const = 0;
  virtual std::string Get(int Index) const = 0;
  virtual void Put(int Index, const std::string& S);
  virtual TObject* GetObject(int Index) const = 0;
  virtual void PutObject(int Index, TObject* AObject) = 0;
  virtual void InsertObject(int Index, const std::string& S, TObject* AObject) = 0;
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;

  void Insert(int Index, const std::string& S) { InsertObject(Index, S, nullptr); }
  virtual int AddObject(const std::string& S, TObject* AObject);
  int Add(const std::string& S) { return AddObject(S, nullptr); }
  void AddStrings(const TStrings& Other);
  virtual void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);

  std::string operator[](int Index) const { return Get(Index); }
  virtual int IndexOf(std::string_view S) const;
  int IndexOfName(std::string_view Name) const;
  int IndexOfObject(const TObject* AObject) const;

  // The part before the first "=" of line Index (empty when it has none).
  std::string Names(int Index) const;
  // The part after the first "=" of line Index (empty when it has none).
  std::string ValueFromIndex(int Index) const;
  std::string Values(std::string_view Name) const;
  void SetValue(std::string_view Name, std::string_view Value);

  std::string Text() const;
  void SetText(std::string_view Value);
  std::string CommaText() const;
  void SetCommaText(std::string_view Value);

  // The number of lines the list has room for; a list that keeps no room
  // of its own has room for its lines.
  virtual int Capacity() const { return Count(); }
  virtual void SetCapacity(int Value) {}

  // Changes made between BeginUpdate and the matching EndUpdate notify
  // once, at the end. An EndUpdate without BeginUpdate does nothing.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // The same lines in the same order (compared byte for byte).
  bool Equals(const TStrings& Other) const;

  // Text as bytes: lines end with kLineBreak on saving; CR, LF and CR LF
  // all end a line on loading. A file that cannot be read or written
  // raises EFOpenError and leaves the list (or the file) as it was.
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;

  void Assign(const TPersistent& Source) override;
  std::string ClassName() const override { return "TStrings"; }
  // TStrings itself declares the list operations only: an instance built
  // through its class reference fails them with EAbstractError.
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

protected:
  // Told when the first BeginUpdate starts and the last EndUpdate ends.
  virtual void SetUpdateState(bool Updating) {}
  // How this list compares two lines (IndexOf, sorting, names).
  virtual int CompareStrings(std::string_view a, std::string_view b) const;
  [[noreturn]] static void IndexError(int Index);

private:
  int FUpdateCount = 0;
};

// What a sorted list does with a line it already holds. Any other value
// (a script may store one) accepts it.
enum class TDuplicates { dupIgnore, dupAccept, dupError };
const TEnumType& DuplicatesType();

class TStringList : public TStrings {
public:
  using TStringListSortCompare = std::function<int(const TStringList&, int, int)>;

  TStringList() = default;
  TStringList(const TStringList& Other);
  TStringList& operator=(const TStringList& Other);
  // Take Other's lines, leaving it empty; its OnChange stays with it.
  TStringList(TStringList&& Other) noexcept;
  TStringList& operator=(TStringList&& Other);
  ~TStringList() override;

  int Count() const override { return static_cast<int>(Items.size()); }
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;
  void InsertObject(int Index, const std::string& S, TObject* AObject) override;
  void Delete(int Index) override;
  void Clear() override;
  int AddObject(const std::string& S, TObject* AObject) override;
  void Exchange(int Index1, int Index2) override;
  int IndexOf(std::string_view S) const override;

  // Binary search of a sorted list: true when S is present; Index is where
  // it is or where it would be inserted.
  bool Find(std::string_view S, int& Index) const;
  void Sort();
  void CustomSort(const TStringListSortCompare& Compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  TDuplicates Duplicates = TDuplicates::dupIgnore;

  int Capacity() const override { return static_cast<int>(Items.capacity()); }
  // Raises EStringListError for room below the lines already held.
  void SetCapacity(int Value) override;

  // Called after every change of the list's lines or objects, once for a
  // whole BeginUpdate ... EndUpdate.
  std::function<void(TObject* Sender)> OnChange;

  std::string ClassName() const override { return "TStringList"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

protected:
  int CompareStrings(std::string_view a, std::string_view b) const override;
  // Runs after every change of the list's lines or objects.
  virtual void Changed();
  void SetUpdateState(bool Updating) override;

private:
  struct Item {
    std::string Text;
    TObject* Object = nullptr;  // not owned
  };
  void CheckIndex(int Index) const;
  void InsertItem(int Index, const std::string& S, TObject* AObject);
  void CopyItems(const TStringList& Other);
  void FreeItems();
  // Owned. Pointers, so that inserting into a long sorted list moves
  // pointers in one block rather than the lines one by one.
  std::vector<Item*> Items;
  bool FSorted = false;
  bool FCaseSensitive = false;
};

}  // namespace tarvel
