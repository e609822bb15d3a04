// The two ways the lookup extensions turn a column's value into text.
#pragma once

#include <string>
#include <string_view>

#include "db/field_value.h"

namespace tarvel {

// The data access layer's usual conversion: null is empty text, numbers in
// the general format, dates and times by the regional settings, any other
// value as the driver delivers it (bytes as they are).
std::string FieldText(const TColumnInfo& Column, const TFieldValue& Value);

// The Oracle client's conversion: null is empty text; integers in decimal;
// floating values in the general format (15 digits, the regional decimal
// separator); text with every line break (CR, LF or LF CR) made CR LF; a
// date as the short date, plus a space and the long time unless it is
// midnight. Any other kind of column raises EDatabaseError
// "Cannot convert field <name> to a String".
std::string OracleFieldText(const TColumnInfo& Column, const TFieldValue& Value);

// Every CR, LF, CR LF or LF CR becomes CR LF.
std::string CrLfLineBreaks(std::string_view Text);

}  // namespace tarvel
