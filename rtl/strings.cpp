/*
 * Keeps ordered lists of text lines, each with an object pointer, and turns them into line-broken
 * text, comma text, name=value pairs and files. The base class does this through a few primitives
 * such as Get, InsertObject and Delete, while the list class supplies them over heap-allocated
 * items that it owns. Sorted lists use one comparison for both Sort and Find, so the order must be
 * renewed when that comparison changes. Edits of the list class report through Changed, which
 * stays silent between BeginUpdate and the matching EndUpdate.
 */
#include "rtl/strings.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "rtl/class_ref.h"
#include "rtl/exception.h"
#include "rtl/text.h"

namespace tarvel {

// ---- TStrings --------------------------------------------------------------

void TStrings::IndexError(int Index) {
  throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
}

int TStrings::CompareStrings(std::string_view a, std::string_view b) const {
  return CompareText(a, b);
}

void TStrings::Put(int Index, const std::string& S) {
  TObject* object = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, object);
}

int TStrings::AddObject(const std::string& S, TObject* AObject) {
  int index = Count();
  InsertObject(index, S, AObject);
  return index;
}

void TStrings::AddStrings(const TStrings& Other) {
  for (int i = 0; i < Other.Count(); ++i) AddObject(Other.Get(i), Other.GetObject(i));
}

void TStrings::Exchange(int Index1, int Index2) {
  std::string s1 = Get(Index1);
  TObject* o1 = GetObject(Index1);
  Put(Index1, Get(Index2));
  PutObject(Index1, GetObject(Index2));
  Put(Index2, s1);
  PutObject(Index2, o1);
}

void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  std::string s = Get(CurIndex);
  TObject* o = GetObject(CurIndex);
  Delete(CurIndex);
  // NewIndex counts positions after the removal: moving 0 to 2 in A, B, C first leaves B, C and
  // then puts A last.
  InsertObject(NewIndex, s, o);
}

int TStrings::IndexOf(std::string_view S) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(std::string_view Name) const {
  for (int i = 0; i < Count(); ++i) {
    std::string line = Get(i);
    // The first '=' splits, so "a=b=c" is found under "a"; a line without one cannot match, not
    // even an empty name.
    size_t eq = line.find('=');
    if (eq != std::string::npos && CompareStrings(std::string_view(line).substr(0, eq), Name) == 0)
      return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

std::string TStrings::Names(int Index) const {
  std::string line = Get(Index);
  size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStrings::ValueFromIndex(int Index) const {
  std::string line = Get(Index);
  size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

std::string TStrings::Values(std::string_view Name) const {
  int i = IndexOfName(Name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValue(std::string_view Name, std::string_view Value) {
  int i = IndexOfName(Name);
  // An empty value removes the line instead of storing "Name="; when the name is absent too,
  // nothing changes.
  if (Value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  std::string line = std::string(Name) + "=" + std::string(Value);
  if (i < 0)
    Add(line);
  else
    Put(i, line);
}

std::string TStrings::Text() const {
  std::string r;
  for (int i = 0; i < Count(); ++i) {
    r += Get(i);
    // The last line gets a break too, which SetText reads as the end of that line and not as the
    // start of an empty one.
    r += kLineBreak;
  }
  return r;
}

void TStrings::SetText(std::string_view Value) {
  Clear();
  size_t start = 0;
  while (start < Value.size()) {
    size_t end = Value.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      Add(std::string(Value.substr(start)));
      break;
    }
    Add(std::string(Value.substr(start, end - start)));
    start = end + 1;
    // A CR LF pair counts as one break: in "a\r\nb" the break is found at 1, start becomes 2 and
    // then 3. A lone CR or LF also ends a line, so "a\n\nb" gives an empty line in the middle.
    if (Value[end] == '\r' && start < Value.size() && Value[start] == '\n') ++start;
  }
}

namespace {

// A line is quoted when it holds a byte up to the space, a quote or a comma.
bool NeedsQuotes(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',') return true;
  return false;
}

std::string Quoted(const std::string& s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

bool IsSpaceOrControl(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string TStrings::CommaText() const {
  // A single empty line would otherwise give the same text as an empty list, and SetCommaText
  // would read back no items.
  if (Count() == 1 && Get(0).empty()) return "\"\"";
  std::string r;
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) r += ',';
    std::string s = Get(i);
    r += NeedsQuotes(s) ? Quoted(s) : s;
  }
  return r;
}

// The text ends at a NUL, as a zero-terminated text would: reading on
// past one would add empty items for ever.
void TStrings::SetCommaText(std::string_view Value) {
  Clear();
  Value = Value.substr(0, Value.find('\0'));
  size_t p = 0, n = Value.size();
  auto skipBlanks = [&] { while (p < n && IsSpaceOrControl(Value[p])) ++p; };
  skipBlanks();
  while (p < n) {
    std::string item;
    if (Value[p] == '"') {
      ++p;
      while (p < n) {
        if (Value[p] == '"') {
          // A doubled quote stands for one quote in the item, a single one closes it; without a
          // closing quote the item runs to the end of the text.
          if (p + 1 < n && Value[p + 1] == '"') {
            item += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += Value[p++];
      }
    } else {
      // An unquoted item stops at a blank or a comma, so "a b,c" gives three items. With a comma
      // right at p the item is empty, like the middle one of "a,,b".
      size_t start = p;
      while (p < n && static_cast<unsigned char>(Value[p]) > ' ' && Value[p] != ',') ++p;
      item.assign(Value.substr(start, p - start));
    }
    Add(item);
    skipBlanks();
    if (p < n && Value[p] == ',') {
      // A comma as the last character still has an empty item after it, which the loop would miss
      // because p reaches n: "a," gives "a" and "".
      if (p + 1 == n) Add("");
      ++p;
      skipBlanks();
    }
  }
}

void TStrings::BeginUpdate() {
  if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  // A surplus call is ignored, so the count cannot go negative.
  if (FUpdateCount == 0) return;
  // The count is already 0 when SetUpdateState runs, which lets the list's Changed get through and
  // report the whole batch once.
  if (--FUpdateCount == 0) SetUpdateState(false);
}

bool TStrings::Equals(const TStrings& Other) const {
  if (Count() != Other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != Other.Get(i)) return false;
  return true;
}

void TStrings::LoadFromFile(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"" + FileName + "\"");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EFOpenError("Cannot read file \"" + FileName + "\"");
  // The file is read in full before the list is touched, so a failed open or read leaves the old
  // lines. The update bracket turns the clearing and the added lines into a single change notice,
  // and the catch keeps the count balanced when SetText raises.
  BeginUpdate();
  try {
    SetText(bytes);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::SaveToFile(const std::string& FileName) const {
  const std::string bytes = Text();
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  if (!out) throw EFOpenError("Cannot create file \"" + FileName + "\"");
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing here flushes the buffer while the stream can still be tested; a write error met in the
  // destructor would go unnoticed.
  out.close();
  if (!out) throw EFOpenError("Cannot write file \"" + FileName + "\"");
}

namespace {

// What the base object constructor of TStrings builds: a list that has
// none of the operations TStrings only declares.
class TAbstractStrings final : public TStrings {
public:
  int Count() const override { Abstract(); }
  std::string Get(int) const override { Abstract(); }
  TObject* GetObject(int) const override { Abstract(); }
  void PutObject(int, TObject*) override { Abstract(); }
  void InsertObject(int, const std::string&, TObject*) override { Abstract(); }
  void Delete(int) override { Abstract(); }
  void Clear() override { Abstract(); }

private:
  [[noreturn]] static void Abstract() { throw EAbstractError("Abstract Error"); }
};

}  // namespace

const TClassRef& TStrings::ClassType() {
  static const TClassRef ref = TClassDecl<TStrings>("TStrings", &TPersistent::ClassType()).BaseConstructor([] {
    return static_cast<TObject*>(new TAbstractStrings());
  });
  return ref;
}

const TEnumType& DuplicatesType() {
  static const TEnumType type{"TDuplicates", {"dupIgnore", "dupAccept", "dupError"}, {0, 1, 2}};
  return type;
}

void TStrings::Assign(const TPersistent& Source) {
  if (auto* other = dynamic_cast<const TStrings*>(&Source)) {
    if (other == this) return;
    // Lines and object pointers are taken over, but not the sorting, case and duplicate settings,
    // which operator= of the list class does copy.
    Clear();
    AddStrings(*other);
    return;
  }
  TPersistent::Assign(Source);
}

// ---- TStringList -----------------------------------------------------------

TStringList::TStringList(const TStringList& Other)
    : TStrings(), Duplicates(Other.Duplicates), FSorted(Other.FSorted), FCaseSensitive(Other.FCaseSensitive) {
  CopyItems(Other);
}

TStringList::TStringList(TStringList&& Other) noexcept
    : TStrings(),
      Duplicates(Other.Duplicates),
      Items(std::move(Other.Items)),
      FSorted(Other.FSorted),
      FCaseSensitive(Other.FCaseSensitive) {
  // The items now belong to this list; pointers left in Other would be deleted by both
  // destructors. OnChange is not carried over.
  Other.Items.clear();
}

TStringList& TStringList::operator=(TStringList&& Other) {
  if (this != &Other) {
    FreeItems();
    Items = std::move(Other.Items);
    Other.Items.clear();
    Duplicates = Other.Duplicates;
    FSorted = Other.FSorted;
    FCaseSensitive = Other.FCaseSensitive;
    Changed();
  }
  return *this;
}

TStringList::~TStringList() { FreeItems(); }

void TStringList::FreeItems() {
  for (Item* item : Items) delete item;
  Items.clear();
}

void TStringList::CopyItems(const TStringList& Other) {
  Items.reserve(Other.Items.size());
  // Each item is duplicated so that both lists can free their own; the objects that the items
  // point to are shared.
  for (const Item* item : Other.Items) Items.push_back(new Item(*item));
}

void TStringList::InsertItem(int Index, const std::string& S, TObject* AObject) {
  // The unique_ptr frees the item if the vector insert throws and lets go once the vector holds
  // the pointer. Index must already lie within 0..Count().
  auto item = std::make_unique<Item>(Item{S, AObject});
  Items.insert(Items.begin() + Index, item.get());
  item.release();
}

TStringList& TStringList::operator=(const TStringList& Other) {
  if (this != &Other) {
    FreeItems();
    CopyItems(Other);
    Duplicates = Other.Duplicates;
    FSorted = Other.FSorted;
    FCaseSensitive = Other.FCaseSensitive;
    Changed();
  }
  return *this;
}

void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
  if (!FCaseSensitive) return CompareText(a, b);
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

const TClassRef& TStringList::ClassType() {
  static const TClassRef ref = TClassDecl<TStringList>("TStringList", &TStrings::ClassType());
  return ref;
}

void TStringList::Changed() {
  if (OnChange && UpdateCount() == 0) OnChange(this);
}

void TStringList::SetUpdateState(bool Updating) {
  if (!Updating) Changed();
}

void TStringList::SetCapacity(int Value) {
  // Room is reserved at once: a bound keeps a careless number from asking
  // the machine for gigabytes.
  constexpr int kMaxCapacity = 1 << 24;
  if (Value < Count() || Value > kMaxCapacity) throw EStringListError("List capacity out of bounds (" + std::to_string(Value) + ")");
  // Rebuilt rather than reserved, so that room can shrink as well as grow.
  std::vector<Item*> resized;
  resized.reserve(static_cast<size_t>(Value));
  std::move(Items.begin(), Items.end(), std::back_inserter(resized));
  Items.swap(resized);
}

std::string TStringList::Get(int Index) const {
  CheckIndex(Index);
  return Items[Index]->Text;
}

void TStringList::Put(int Index, const std::string& S) {
  // New text in place could break the order that Find depends on.
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
  CheckIndex(Index);
  Items[Index]->Text = S;
  Changed();
}

TObject* TStringList::GetObject(int Index) const {
  CheckIndex(Index);
  return Items[Index]->Object;
}

void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  Items[Index]->Object = AObject;
  Changed();
}

void TStringList::InsertObject(int Index, const std::string& S, TObject* AObject) {
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
  if (Index < 0 || Index > Count()) IndexError(Index);
  InsertItem(Index, S, AObject);
  Changed();
}

int TStringList::AddObject(const std::string& S, TObject* AObject) {
  int index = Count();
  if (FSorted) {
    if (Find(S, index)) {
      // The index of the line already there is returned and AObject is not stored. An unsorted
      // list does not get here, so its Duplicates setting has no effect.
      if (Duplicates == TDuplicates::dupIgnore) return index;
      if (Duplicates == TDuplicates::dupError)
        throw EStringListError("String list does not allow duplicates");
    }
  }
  InsertItem(index, S, AObject);
  Changed();
  return index;
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  delete Items[Index];
  Items.erase(Items.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  if (Items.empty()) return;
  FreeItems();
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(Items[Index1], Items[Index2]);
  Changed();
}

int TStringList::IndexOf(std::string_view S) const {
  if (!FSorted) return TStrings::IndexOf(S);
  int index;
  return Find(S, index) ? index : -1;
}

bool TStringList::Find(std::string_view S, int& Index) const {
  // Binary search, valid only while the items are ordered by CompareStrings. Index receives the
  // match or, without one, the place where S would keep the order: looking for "b" in "a", "c"
  // compares at 0, then at 1, and ends with lo at 1.
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareStrings(Items[mid]->Text, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      // Moving hi on a match too keeps the search going to the left among equal lines; when lo is
      // set to mid below, it exceeds hi and the loop ends at the match.
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // With duplicates accepted, report the first of the equal lines.
        if (Duplicates != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  Index = lo;
  return found;
}

void TStringList::Sort() {
  std::stable_sort(Items.begin(), Items.end(), [this](const Item* a, const Item* b) {
    return CompareStrings(a->Text, b->Text) < 0;
  });
  Changed();
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  // Sort a permutation so the comparison sees the list's current indexes.
  std::vector<int> order(Items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return Compare(*this, a, b) < 0; });
  // Items is replaced only after the comparisons are done, so a Compare that raises leaves the
  // list as it was.
  std::vector<Item*> sorted;
  sorted.reserve(Items.size());
  for (int i : order) sorted.push_back(Items[i]);
  Items = std::move(sorted);
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (Value == FSorted) return;
  // The order is made before the flag is set, since Find and AddObject rely on it once FSorted is
  // true. Switching the flag off leaves the lines where they are.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  FCaseSensitive = Value;
  // The comparison has just changed, and Find would otherwise search by an order the items may not
  // follow.
  if (FSorted) Sort();
}

}  // namespace tarvel
