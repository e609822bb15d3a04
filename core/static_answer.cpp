#include "core/static_answer.h"

#include <charconv>

#include "core/http_date.h"
#include "rtl/text.h"

namespace tarvel {

namespace {

// "<modification time in ns, hex>-<size, hex>", quoted.
std::string EntityTag(const TStaticFile& File) {
  char text[48] = "\"";
  char* end = std::to_chars(text + 1, text + 20, static_cast<unsigned long long>(File.Modified()), 16).ptr;
  *end++ = '-';
  end = std::to_chars(end, text + 46, static_cast<unsigned long long>(File.Size()), 16).ptr;
  *end++ = '"';
  return std::string(text, end);
}

std::time_t ModifiedSeconds(const TStaticFile& File) {
  return static_cast<std::time_t>(File.Modified() / 1000000000);
}

bool ParseNumber(std::string_view Text, uint64_t& Value) {
  if (Text.empty()) return false;
  auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return error == std::errc() && end == Text.data() + Text.size();
}

// The client's copy is current: its tag matches, or (when it sent no tag)
// the file has not changed since the date it holds.
bool StillCurrent(MHD_Connection* Connection, const std::string& Tag, const TStaticFile& File) {
  const char* tags = MHD_lookup_connection_value(Connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_NONE_MATCH);
  if (tags) return TagListMatches(tags, Tag);
  const char* since = MHD_lookup_connection_value(Connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_MODIFIED_SINCE);
  std::optional<std::time_t> date = since ? ParseHttpDate(since) : std::nullopt;
  return date && ModifiedSeconds(File) <= *date;
}

// If-Range: the range applies only to the version the client names.
bool RangeApplies(MHD_Connection* Connection, const std::string& Tag, const TStaticFile& File) {
  const char* condition = MHD_lookup_connection_value(Connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_RANGE);
  if (!condition) return true;
  std::string_view value = condition;
  if (value.starts_with("\"")) return value == Tag;
  std::optional<std::time_t> date = ParseHttpDate(value);
  return date && ModifiedSeconds(File) == *date;
}

std::string ContentRange(const TByteRange& Range, uint64_t Size) {
  return "bytes " + std::to_string(Range.First) + "-" + std::to_string(Range.First + Range.Length - 1) + "/" +
         std::to_string(Size);
}

// The body of Answer: Range of the file, from memory when it is kept there.
void SetBody(TOutgoing& Answer, TResolvedDocument& File, const TByteRange& Range, TSite& Site) {
  std::shared_ptr<const std::string> kept = Site.SmallFiles.Contents(File.Path, File.Opened);
  if (kept && Range.Length == kept->size()) {
    Answer.Shared = std::move(kept);
  } else if (kept) {
    Answer.Body = kept->substr(Range.First, Range.Length);
  } else {
    Answer.FileOffset = Range.First;
    Answer.FileSize = Range.Length;
    Answer.FileFd = File.Opened.Release();
  }
}

}  // namespace

bool TagListMatches(std::string_view List, std::string_view Tag) {
  if (Trim(List) == "*") return true;
  size_t start = 0;
  while (start < List.size()) {
    size_t comma = List.find(',', start);
    if (comma == std::string_view::npos) comma = List.size();
    std::string item = Trim(List.substr(start, comma - start));
    if (item.starts_with("W/")) item.erase(0, 2);
    if (item == Tag) return true;
    start = comma + 1;
  }
  return false;
}

std::optional<TByteRange> RequestedRange(std::string_view Header, uint64_t Size) {
  std::string spec = Trim(Header);
  if (!spec.starts_with("bytes=") || spec.find(',') != std::string::npos) return std::nullopt;
  std::string_view range = std::string_view(spec).substr(6);
  size_t dash = range.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::string first = Trim(range.substr(0, dash)), last = Trim(range.substr(dash + 1));
  uint64_t a = 0, b = 0;
  if (first.empty()) {  // the last b bytes
    if (!ParseNumber(last, b)) return std::nullopt;
    if (b == 0 || Size == 0) return TByteRange{};
    b = std::min(b, Size);
    return TByteRange{Size - b, b};
  }
  if (!ParseNumber(first, a) || (!last.empty() && (!ParseNumber(last, b) || b < a))) return std::nullopt;
  if (a >= Size) return TByteRange{};
  uint64_t end = last.empty() ? Size - 1 : std::min(b, Size - 1);
  return TByteRange{a, end - a + 1};
}

TOutgoing StaticAnswer(MHD_Connection* Connection, const TRequestContext& Context, TResolvedDocument& File,
                       TSite& Site) {
  const TStaticFile& opened = File.Opened;
  std::string tag = EntityTag(opened);
  TOutgoing answer;
  answer.Headers.emplace_back(MHD_HTTP_HEADER_ETAG, tag);
  answer.Headers.emplace_back(MHD_HTTP_HEADER_LAST_MODIFIED, HttpDate(ModifiedSeconds(opened)));
  if (StillCurrent(Connection, tag, opened)) {
    answer.Status = 304;
    return answer;
  }
  answer.ContentType = Site.Mime.Lookup(File.Path);
  answer.Headers.emplace_back(MHD_HTTP_HEADER_ACCEPT_RANGES, "bytes");
  TByteRange whole{0, opened.Size()};
  const char* header = MHD_lookup_connection_value(Connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_RANGE);
  std::optional<TByteRange> range;
  if (header && Context.Method == "GET" && RangeApplies(Connection, tag, opened))
    range = RequestedRange(header, opened.Size());
  if (range && range->Length == 0) {
    TOutgoing refused = StatusResponse(416);
    refused.Headers.emplace_back(MHD_HTTP_HEADER_CONTENT_RANGE, "bytes */" + std::to_string(opened.Size()));
    return refused;
  }
  if (range) {
    answer.Status = 206;
    answer.Headers.emplace_back(MHD_HTTP_HEADER_CONTENT_RANGE, ContentRange(*range, opened.Size()));
  }
  SetBody(answer, File, range ? *range : whole, Site);
  return answer;
}

}  // namespace tarvel
