#include "core/request_checks.h"

#include <cstdlib>
#include <cstring>

#include "rtl/text.h"

namespace tarvel {

namespace {

struct THeaderTally {
  size_t Limit;
  int Count = 0;
  bool TooLong = false;
  int Lengths = 0;     // Content-Length fields
  int Encodings = 0;   // Transfer-Encoding fields
  bool OnlyChunked = true;
};

MHD_Result TallyHeader(void* Tally, MHD_ValueKind, const char* Key, const char* Value) {
  auto* tally = static_cast<THeaderTally*>(Tally);
  ++tally->Count;
  if (SameText(Key, MHD_HTTP_HEADER_CONTENT_LENGTH)) ++tally->Lengths;
  if (SameText(Key, MHD_HTTP_HEADER_TRANSFER_ENCODING)) {
    ++tally->Encodings;
    if (!SameText(Trim(Value ? Value : ""), "chunked")) tally->OnlyChunked = false;
  }
  // As the field stands on the wire: "name: value".
  size_t length = std::strlen(Key) + 2 + (Value ? std::strlen(Value) : 0);
  if (length > tally->Limit) tally->TooLong = true;
  return MHD_YES;
}

bool DeclaredBodyTooLarge(MHD_Connection* Connection, int32_t Limit) {
  const char* length = MHD_lookup_connection_value(Connection, MHD_HEADER_KIND,
                                                   MHD_HTTP_HEADER_CONTENT_LENGTH);
  return length && std::strtoull(length, nullptr, 10) > static_cast<unsigned long long>(Limit);
}

// Where a proxy in front and this server could disagree on where the body
// ends, a request hidden in the body would run here: the library would take
// the first Content-Length, or chunked over Content-Length, silently.
bool AmbiguousFraming(const THeaderTally& Tally) {
  if (Tally.Encodings > 0 && Tally.Lengths > 0) return true;
  return Tally.Lengths > 1 || Tally.Encodings > 1 || !Tally.OnlyChunked;
}

}  // namespace

int CheckRequest(const TServerConfig& Config, MHD_Connection* Connection,
                 const TRequestContext& Context) {
  if (Context.RawURI.size() > static_cast<size_t>(Config.MaxURILength)) return 414;
  THeaderTally tally{static_cast<size_t>(Config.MaxHeaderSize)};
  MHD_get_connection_values(Connection, MHD_HEADER_KIND, TallyHeader, &tally);
  if (tally.Count > Config.MaxHeaders || tally.TooLong || AmbiguousFraming(tally)) return 400;
  const std::string& method = Context.Method;
  if (method != "GET" && method != "HEAD" && method != "POST") return 405;
  if (DeclaredBodyTooLarge(Connection, Config.MaxBodySize)) return 413;
  return 0;
}

}  // namespace tarvel
