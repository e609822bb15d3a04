// The utility library's Format: the format text is cut into segments that
// each hold one "%", and each segment is formatted with one value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/engine/value.h"

namespace tarvel {

// The first segment runs from the start of the text up to the second "%";
// every further one starts at the "%" where the previous one stopped and
// ends before the next "%" (or at the end). Values without a segment
// add nothing; text after the last used segment is dropped; no values give
// empty text. Segment failures raise the runtime Format's EConvertError
// texts naming the segment.
std::string FormatSegments(std::string_view format, const std::vector<TValue>& values);

}  // namespace tarvel
