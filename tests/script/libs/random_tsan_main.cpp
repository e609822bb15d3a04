// Eight threads draw from the shared random generator at once. Built alone
// with ThreadSanitizer (TARVEL_TSAN), which reports any unguarded access to
// the state; the program itself checks that no draw was lost or repeated.
#include <cstdio>

#include "tests/script/libs/concurrent_draws.h"

int main() {
  if (tarvel::testing::DrawsAreExactlyTheSequence(1, 8, 20000)) return 0;
  std::puts("random generator: draws lost or repeated");
  return 1;
}
