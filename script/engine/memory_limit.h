// The memory cap of a run: no string or array a script builds may hold more
// bytes than the engine's MaxMemory, so a page that doubles a text fails
// with a message instead of taking the machine's memory. The cap belongs to
// the run on the calling thread (one engine runs on one thread at a time),
// so operators that have no engine at hand can still check it.
#pragma once

#include <cstdint>

namespace tarvel {

// Raises ERTE "Memory limit of <n> bytes exceeded" when Bytes is above the
// cap of the run on this thread; nothing without a run or a cap.
void CheckMemory(uint64_t Bytes);

// Sets the cap on this thread for the length of a run (0: none).
class TMemoryLimitScope {
public:
  explicit TMemoryLimitScope(uint64_t Limit);
  ~TMemoryLimitScope();
  TMemoryLimitScope(const TMemoryLimitScope&) = delete;
  TMemoryLimitScope& operator=(const TMemoryLimitScope&) = delete;

private:
  uint64_t FPrevious;
};

}  // namespace tarvel
