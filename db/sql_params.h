// Named parameters in statement text: ":name" markers become the "?"
// markers ODBC binds, in order. Quoted text ('...', "..."), comments
// (-- to the end of the line, /* ... */) and "::" casts are left alone, so
// a colon inside them is no marker.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvel {

struct TParsedSQL {
  std::string Text;                // with "?" for each marker
  std::vector<std::string> Names;  // the marker names in order, as written
};

TParsedSQL ParseSQLParams(std::string_view SQL);

}  // namespace tarvel
