// Request targets through the core's path and query handling: a decoded
// path never names anything above the root, and what goes back into a
// Location header holds no byte a header may not carry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/document_path.h"

namespace {

void RequireHeaderSafe(const std::string& Text) {
  for (char c : Text)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view target(reinterpret_cast<const char*>(Data), Size);
  std::optional<std::string> document = tarvel::DecodeDocumentPath(tarvel::TargetPath(target));
  if (document) {
    if (document->empty() || (*document)[0] != '/') std::abort();
    if (document->find('\0') != std::string::npos) std::abort();
    if (document->find("/../") != std::string::npos || document->ends_with("/..")) std::abort();
    std::string encoded = tarvel::EncodeDocumentPath(*document);
    RequireHeaderSafe(encoded);
    // What the redirect sends must lead back to the same document.
    std::optional<std::string> back = tarvel::DecodeDocumentPath(encoded);
    if (!back || *back != *document) std::abort();
  }
  RequireHeaderSafe(tarvel::EncodeQueryText(tarvel::TargetQuery(target)));
  return 0;
}
