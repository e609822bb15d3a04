// A string list with a hashed line index, for lists that are searched far
// more often than they change (the configuration reader's section list).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/strings.h"

namespace tarvel {

struct THashItem {
  std::unique_ptr<THashItem> Next;  // next item in the same bucket
  std::string Key;
  int32_t Value = 0;
};

// Buckets of singly linked chains; the bucket count is fixed at
// construction. Newer items sit in front of older ones with the same hash.
class TStringHash {
public:
  explicit TStringHash(size_t Size = 256);
  virtual ~TStringHash();
  TStringHash(const TStringHash&) = delete;
  TStringHash& operator=(const TStringHash&) = delete;

  void Add(std::string_view Key, int32_t Value);
  void Clear();
  // The value of the newest item whose key equals Key byte for byte, or -1.
  int32_t FindValue(std::string_view Key) const;

protected:
  // Rotate left by 2, then exclusive-or the next byte.
  virtual uint32_t HashKey(std::string_view Key) const;

private:
  std::unique_ptr<THashItem>& Bucket(std::string_view Key);
  const std::unique_ptr<THashItem>& Bucket(std::string_view Key) const;

  std::vector<std::unique_ptr<THashItem>> FBuckets;
};

// Upper-cases S by the C library's rules for the process's 8-bit locale,
// the rule under which the line index compares lines.
std::string AnsiUpperCase(std::string_view S);

// A string list whose lookups of whole lines go through a hashed index.
// The associated objects are not owned. Every change clears the index; the
// next lookup rebuilds it.
class THashedStringList : public TStringList {
public:
  THashedStringList() = default;

  // Position of the line equal to S without regard to case; of several
  // such lines the last one; -1 when there is none.
  int FindLine(std::string_view S) const;
  int IndexOf(std::string_view S) const override { return FindLine(S); }

  std::string ClassName() const override { return "THashedStringList"; }

protected:
  void Changed() override;

private:
  void UpdateValueHash() const;

  // The line index is a cache, so lookups on a const list may rebuild it.
  mutable std::unique_ptr<TStringHash> FValueHash;
  mutable bool FValueHashValid = false;
};

}  // namespace tarvel
