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
bool StillCurrent(const char* Tags, const char* Since, const std::string& Tag, const TStaticFile& File) {
  if (Tags) return TagListMatches(Tags, Tag);
  std::optional<std::time_t> date = Since ? ParseHttpDate(Since) : std::nullopt;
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

// What every answer for the file carries, 304 included.
void AddValidators(TOutgoing& Answer, std::string Tag, std::string LastModified) {
  Answer.Headers.emplace_back(MHD_HTTP_HEADER_ETAG, std::move(Tag));
  Answer.Headers.emplace_back(MHD_HTTP_HEADER_LAST_MODIFIED, std::move(LastModified));
}

// What an answer with (part of) the file's body carries besides.
void AddBodyHeaders(TOutgoing& Answer, const std::string& Path, const TSite& Site) {
  Answer.ContentType = Site.Mime.Lookup(Path);
  Answer.Headers.emplace_back(MHD_HTTP_HEADER_ACCEPT_RANGES, "bytes");
}

// A kept file's validators and its whole answer, made once for all the
// requests that find this version of it.
void Prepare(TKeptFile& Entry, const TResolvedDocument& File, const TSite& Site) {
  Entry.Tag = EntityTag(File.Opened);
  Entry.LastModified = HttpDate(ModifiedSeconds(File.Opened));
  TOutgoing whole;
  AddValidators(whole, Entry.Tag, Entry.LastModified);
  AddBodyHeaders(whole, File.Path, Site);
  whole.Shared = Entry.Data;
  Entry.Whole = MakeResponse(whole, false);
}

// The body of Answer: Range of the file, from memory when it is kept there.
void SetBody(TOutgoing& Answer, TResolvedDocument& File, const TKeptFile* Kept, const TByteRange& Range) {
  if (Kept && Range.Length == Kept->Data->size()) {
    Answer.Shared = Kept->Data;
  } else if (Kept) {
    Answer.Body = Kept->Data->substr(Range.First, Range.Length);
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
  std::shared_ptr<const TKeptFile> kept =
      Site.SmallFiles.Find(File.Path, opened, [&](TKeptFile& Entry) { Prepare(Entry, File, Site); });
  const char* tags = MHD_lookup_connection_value(Connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_NONE_MATCH);
  const char* since = MHD_lookup_connection_value(Connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_MODIFIED_SINCE);
  const char* header = MHD_lookup_connection_value(Connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_RANGE);
  TOutgoing answer;
  // The common case, an unconditional request for the whole of a kept file,
  // is answered with the response made when the file was read.
  if (kept && kept->Whole && !tags && !since && !header) {
    answer.Kept = std::move(kept);
    return answer;
  }
  // Sent from its descriptor: a file recognised unopened is opened now, so
  // that its validators are those of what is sent.
  if (!kept && !opened.Ensure()) return StatusResponse(404);
  std::string tag = kept ? kept->Tag : EntityTag(opened);
  AddValidators(answer, tag, kept ? kept->LastModified : HttpDate(ModifiedSeconds(opened)));
  if (StillCurrent(tags, since, tag, opened)) {
    answer.Status = 304;
    return answer;
  }
  AddBodyHeaders(answer, File.Path, Site);
  TByteRange whole{0, opened.Size()};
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
  SetBody(answer, File, kept.get(), range ? *range : whole);
  return answer;
}

}  // namespace tarvel
