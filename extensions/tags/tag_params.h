// Splits the parameter text of a tag into its fields and decodes them.
#pragma once

#include <string>
#include <string_view>

#include "rtl/strings.h"

namespace tarvel {

// Appends one entry to Params for each field of Text, in order. Fields are
// separated by spaces, carriage returns and line feeds (a tab belongs to a
// field); a quotation mark groups, an apostrophe does not. Raises
// EConvertError "'$xy' is not a valid integer value" for a "%" that is not
// followed by "%" or two hexadecimal digits.
void SplitTagParams(std::string_view Text, TStrings& Params);

// "+" becomes a space, "%%" one "%", "%hh" the character with that code;
// then every quotation mark and apostrophe is removed.
std::string DecodeTagField(std::string_view Field);

}  // namespace tarvel
