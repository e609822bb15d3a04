/*
 * Keeps a string list searchable by whole line through a chained hash table that maps the
 * upper-cased line to its position. A change to the list only marks the table stale; the next
 * lookup rebuilds it in full, so a run of changes costs one rebuild.
 */
#include "config/hashed_string_list.h"

#include <cctype>

namespace tarvel {

// ---- TStringHash -------------------------------------------------------------

TStringHash::TStringHash(size_t Size) : FBuckets(Size == 0 ? 1 : Size) {}

TStringHash::~TStringHash() { Clear(); }

// For "AB": 65 rotated left by 2 is 260, and 260 xor 66 is 326, which falls in bucket 70 of 256.
uint32_t TStringHash::HashKey(std::string_view Key) const {
  uint32_t result = 0;
  for (unsigned char c : Key) result = ((result << 2) | (result >> 30)) ^ c;
  return result;
}

std::unique_ptr<THashItem>& TStringHash::Bucket(std::string_view Key) {
  return FBuckets[HashKey(Key) % FBuckets.size()];
}

const std::unique_ptr<THashItem>& TStringHash::Bucket(std::string_view Key) const {
  return FBuckets[HashKey(Key) % FBuckets.size()];
}

void TStringHash::Add(std::string_view Key, int32_t Value) {
  auto item = std::make_unique<THashItem>();
  item->Key = Key;
  item->Value = Value;
  std::unique_ptr<THashItem>& head = Bucket(Key);
  // The old chain must move into the new item before head is overwritten, or it would be freed.
  item->Next = std::move(head);
  head = std::move(item);
}

// Unlinks chains item by item: a file of many equal lines makes one long
// chain, and freeing it recursively could exhaust the stack.
void TStringHash::Clear() {
  for (auto& head : FBuckets) {
    while (head) head = std::move(head->Next);
  }
}

int32_t TStringHash::FindValue(std::string_view Key) const {
  for (const THashItem* p = Bucket(Key).get(); p; p = p->Next.get())
    if (p->Key == Key) return p->Value;
  return -1;
}

// ---- THashedStringList -------------------------------------------------------

std::string AnsiUpperCase(std::string_view S) {
  std::string r(S);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

void THashedStringList::Changed() {
  FValueHashValid = false;
  TStringList::Changed();
}

void THashedStringList::UpdateValueHash() const {
  if (FValueHashValid) return;
  if (FValueHash)
    FValueHash->Clear();
  else
    FValueHash = std::make_unique<TStringHash>(256);
  // Lines go in by ascending position and each goes to the front of its chain, so the last of
  // several equal lines is found first.
  for (int i = 0; i < Count(); ++i) FValueHash->Add(AnsiUpperCase(Get(i)), i);
  FValueHashValid = true;
}

int THashedStringList::FindLine(std::string_view S) const {
  UpdateValueHash();
  return FValueHash->FindValue(AnsiUpperCase(S));
}

}  // namespace tarvel
