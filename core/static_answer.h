// The answer for a plain file of the document root, as browsers and caches
// expect it of a static server: the file's validators (ETag from its
// modification time and size, Last-Modified), 304 when the client's copy
// is still current (If-None-Match, or If-Modified-Since without it), and
// one byte range on request (206, or 416 with the file's size when the
// range lies past its end; If-Range sends the whole file when the copy
// the client holds is another version). Small files come from memory.
#pragma once

#include <microhttpd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/document_root.h"
#include "core/request_context.h"
#include "core/response_sender.h"
#include "core/site.h"

namespace tarvel {

TOutgoing StaticAnswer(MHD_Connection* Connection, const TRequestContext& Context, TResolvedDocument& File,
                       TSite& Site);

struct TByteRange {
  uint64_t First = 0;
  uint64_t Length = 0;
};
// What a Range header asks of a file of Size bytes: nothing when the
// header is absent, malformed or asks for several ranges (the whole file
// is sent then); a range with Length 0 when it cannot be satisfied.
std::optional<TByteRange> RequestedRange(std::string_view Header, uint64_t Size);
// True when an If-None-Match value names Tag (or is "*"); weak tags match too.
bool TagListMatches(std::string_view List, std::string_view Tag);

}  // namespace tarvel
