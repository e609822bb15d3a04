// String list Text and CommaText: any bytes read in, in bounded time; what
// CommaText writes reads back as the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rtl/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
  tarvel::TStringList lines;
  lines.SetText(bytes);
  // A NUL ends a comma text, so only texts without one come back whole.
  if (bytes.find('\0') == std::string_view::npos) {
    tarvel::TStringList again;
    again.SetCommaText(lines.CommaText());
    if (again.Count() != lines.Count()) std::abort();
    for (int i = 0; i < lines.Count(); ++i)
      if (again[i] != lines[i]) std::abort();
  }
  tarvel::TStringList commas;
  commas.SetCommaText(bytes);
  (void)commas.Text();
  return 0;
}
