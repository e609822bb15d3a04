#include "script/libs/format_segments.h"

#include "rtl/format.h"
#include "script/engine/value_convert.h"

namespace tarvel {

namespace {

// Texts longer than this are cut before formatting.
constexpr size_t kMaxFormatText = 255;

TFormatArg ToFormatArg(const TValue& v) {
  switch (v.Kind()) {
    case TValueKind::Integer: return TFormatArg(v.AsInteger());
    case TValueKind::Float: return TFormatArg(v.AsFloat());
    case TValueKind::String: return TFormatArg(v.AsString().substr(0, kMaxFormatText));
    // Other kinds are not expected; they take part as their text.
    default: return TFormatArg(ValueToText(v).substr(0, kMaxFormatText));
  }
}

// Where segment k starts and ends; npos as start when no text is left.
std::pair<size_t, size_t> Segment(std::string_view format, const std::vector<size_t>& percents, size_t k) {
  size_t start = k == 0 ? 0 : (k < percents.size() ? percents[k] : std::string_view::npos);
  size_t end = k + 1 < percents.size() ? percents[k + 1] : format.size();
  return {start, end};
}

}  // namespace

std::string FormatSegments(std::string_view format, const std::vector<TValue>& values) {
  std::vector<size_t> percents;
  for (size_t i = 0; i < format.size(); ++i)
    if (format[i] == '%') percents.push_back(i);
  std::string out;
  for (size_t k = 0; k < values.size(); ++k) {
    auto [start, end] = Segment(format, percents, k);
    if (start == std::string_view::npos) break;
    out += Format(format.substr(start, end - start), {ToFormatArg(values[k])});
  }
  return out;
}

}  // namespace tarvel
