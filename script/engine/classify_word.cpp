#include "script/engine/classify_word.h"

#include <algorithm>
#include <array>

namespace tarvel {

namespace {

constexpr size_t kLongestWord = 7;  // "INTEGER", "BOOLEAN"

// A word of up to eight bytes, in upper case, packed into an integer with
// the first byte highest, so integer order is text order and a lookup
// compares no memory.
constexpr uint64_t WordKey(std::string_view word) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) {
    char c = i < word.size() ? word[i] : '\0';
    key = key << 8 | uint8_t((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
  }
  return key;
}

struct TWordEntry {
  uint64_t Key = 0;
  uint8_t Length = 0;  // 0: a free slot
  TTokenKind Kind = TTokenKind::Name;
};

#define TARVEL_KEYWORD_ENTRY(k) TWordEntry{WordKey(#k), uint8_t(sizeof(#k) - 1), TTokenKind::k},
#define TARVEL_SYMBOL_ENTRY(k, text) TWordEntry{WordKey(text), uint8_t(sizeof(text) - 1), TTokenKind::k},
constexpr std::array kWords = {
    TARVEL_TOKEN_KEYWORDS(TARVEL_KEYWORD_ENTRY) TARVEL_TOKEN_SYMBOLS(TARVEL_SYMBOL_ENTRY)
        TWordEntry{WordKey("$"), 1, TTokenKind::SwitchStart}};
#undef TARVEL_KEYWORD_ENTRY
#undef TARVEL_SYMBOL_ENTRY

// The words sit in a hash table whose multiplier is chosen at compile time
// so that no two words share a slot: a lookup is one multiplication and one
// comparison.
constexpr int kSlotBits = 8;
constexpr size_t kSlots = size_t{1} << kSlotBits;

constexpr size_t SlotOf(uint64_t key, uint64_t multiplier) { return size_t((key * multiplier) >> (64 - kSlotBits)); }

constexpr bool Spreads(uint64_t multiplier) {
  std::array<bool, kSlots> used{};
  for (const TWordEntry& w : kWords) {
    size_t slot = SlotOf(w.Key, multiplier);
    if (used[slot]) return false;
    used[slot] = true;
  }
  return true;
}

constexpr uint64_t FindMultiplier() {
  uint64_t m = 0x9E3779B97F4A7C15u;  // tried first, then a simple sequence of odd numbers
  for (int attempt = 0; attempt < 1000; ++attempt, m = m * 6364136223846793005u + 1442695040888963407u) {
    if (Spreads(m | 1)) return m | 1;
  }
  throw "no multiplier spreads the keywords";
}

constexpr uint64_t kMultiplier = FindMultiplier();

constexpr std::array<TWordEntry, kSlots> BuildSlots() {
  std::array<TWordEntry, kSlots> slots{};
  for (const TWordEntry& w : kWords) slots[SlotOf(w.Key, kMultiplier)] = w;
  return slots;
}

constexpr std::array<TWordEntry, kSlots> kSlotTable = BuildSlots();

constexpr std::array<std::string_view, size_t(TTokenKind::Count)> kKindNames = {
#define TARVEL_KIND_NAME(k) #k,
#define TARVEL_SYMBOL_NAME(k, text) #k,
    TARVEL_TOKEN_BASIC_KINDS(TARVEL_KIND_NAME) TARVEL_TOKEN_KEYWORDS(TARVEL_KIND_NAME)
        TARVEL_TOKEN_SYMBOLS(TARVEL_SYMBOL_NAME)
#undef TARVEL_KIND_NAME
#undef TARVEL_SYMBOL_NAME
};

}  // namespace

std::string_view TokenKindName(TTokenKind kind) {
  auto i = static_cast<size_t>(kind);
  return i < kKindNames.size() ? kKindNames[i] : std::string_view("?");
}

TTokenKind ClassifyWordText(std::string_view text) {
  // Most words of a script are names; the length test spares the long ones
  // the hashing.
  if (text.empty() || text.size() > kLongestWord) return TTokenKind::Name;
  uint64_t key = WordKey(text);
  const TWordEntry& e = kSlotTable[SlotOf(key, kMultiplier)];
  // The length tells "IF" from "IF" followed by a NUL, which packs alike.
  return (e.Key == key && e.Length == text.size()) ? e.Kind : TTokenKind::Name;
}

}  // namespace tarvel
