/*
 * Holds the cap per thread; each scope saves the cap it replaces and puts it back, so nested
 * scopes must end innermost first.
 */
#include "script/engine/memory_limit.h"

#include <string>

#include "script/engine/script_errors.h"

namespace tarvel {

namespace {
thread_local uint64_t tLimit = 0;
}  // namespace

void CheckMemory(uint64_t Bytes) {
  if (tLimit != 0 && Bytes > tLimit) throw ERTE("Memory limit of " + std::to_string(tLimit) + " bytes exceeded");
}

TMemoryLimitScope::TMemoryLimitScope(uint64_t Limit) : FPrevious(tLimit) { tLimit = Limit; }

TMemoryLimitScope::~TMemoryLimitScope() { tLimit = FPrevious; }

}  // namespace tarvel
