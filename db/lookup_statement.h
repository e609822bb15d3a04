// What both lookup extensions build a lookup from: the key taken from the
// request path, the check of the names a client passes for the table and
// columns, and the one statement they run. The names go into the statement
// text unquoted, so they are accepted only as plain identifiers; the key
// never enters the text, it is bound to the one "?" marker.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/lookup_allowlist.h"
#include "rtl/strings.h"

namespace tarvel {

// Which names a lookup accepts. A part is a letter followed by letters,
// digits and the extra characters; a table name may be up to TableParts
// parts joined by single dots.
struct TIdentifierRules {
  std::string_view ExtraChars;
  int TableParts;
};

// Oracle's plain names ("_", "$", "#"), the table optionally schema-qualified.
inline constexpr TIdentifierRules kOracleNames{"_$#", 2};
// Names that mean the same to every common ODBC back end: "#" is left out
// because some dialects read it as an operator or a comment. The table may
// be qualified by catalog and schema.
inline constexpr TIdentifierRules kODBCNames{"_$", 3};

// Longest part accepted: the largest identifier length common databases allow.
inline constexpr size_t kMaxIdentifierLength = 128;

// The path without one leading and one trailing "/", with a to z made A to Z.
std::string LookupKey(std::string_view Document);

bool IsPlainIdentifier(std::string_view Name, const TIdentifierRules& Rules);
bool IsAcceptableTable(std::string_view Name, const TIdentifierRules& Rules);

// "SELECT <D> FROM <T> WHERE <I> = ?"; the names must have been checked.
std::string LookupStatement(std::string_view Table, std::string_view DataColumn,
                            std::string_view IndexColumn);

// One lookup as a request asks for it.
struct TLookup {
  std::string Statement;   // with one "?" for the key
  std::string Key;
  std::string DataColumn;  // the column whose value is the answer
};

// The lookup named by the parameters T, D and I (names compared without
// regard to case) for the key in Document; none when a name is missing, not
// acceptable under Rules, or outside the site's allowlist (when given).
std::optional<TLookup> RequestedLookup(const TStrings& Params, std::string_view Document,
                                       const TIdentifierRules& Rules,
                                       const TLookupAllowlist* Allowed = nullptr);

// Runs Perform on the requested lookup. False when the request names no
// acceptable lookup or Perform fails with any error: the lookup extensions
// answer both with 404 and log nothing. LinkLost, when given, tells whether
// the failure said the database link is gone.
bool TryRequestedLookup(const TStrings& Params, std::string_view Document,
                        const TIdentifierRules& Rules,
                        const std::function<void(const TLookup&)>& Perform,
                        const TLookupAllowlist* Allowed = nullptr, bool* LinkLost = nullptr);

}  // namespace tarvel
