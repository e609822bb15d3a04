/*
 * Turns request parameters into a checked lookup and runs it through the caller's function.
 * TryRequestedLookup calls RequestedLookup, which checks the names against the identifier rules,
 * then the allowlist, and only then lets LookupStatement join them into SQL. That order matters
 * because LookupStatement checks nothing itself.
 */
#include "db/lookup_statement.h"

#include "db/odbc_connection.h"

#include "rtl/text.h"

namespace tarvel {

namespace {

// Written out instead of using isalpha, whose answer depends on the locale and which is undefined
// for negative char values.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string LookupKey(std::string_view Document) {
  if (!Document.empty() && Document.front() == '/') Document.remove_prefix(1);
  // Tested for empty again because "/" has nothing left after the first step. Only one slash goes
  // at each end: "//a/" gives "/A".
  if (!Document.empty() && Document.back() == '/') Document.remove_suffix(1);
  return UpperCase(Document);
}

bool IsPlainIdentifier(std::string_view Name, const TIdentifierRules& Rules) {
  // The empty test must come first, since Name[0] is read here.
  if (Name.empty() || Name.size() > kMaxIdentifierLength || !IsAsciiLetter(Name[0])) return false;
  for (char c : Name.substr(1))
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && Rules.ExtraChars.find(c) == std::string_view::npos)
      return false;
  return true;
}

bool IsAcceptableTable(std::string_view Name, const TIdentifierRules& Rules) {
  // With TableParts 2, "a.b" passes, while "a.b.c" fails at part 2 because another dot follows.
  // "a." and "a..b" fail because an empty part is no identifier.
  for (int part = 1;; ++part) {
    size_t dot = Name.find('.');
    if (!IsPlainIdentifier(Name.substr(0, dot), Rules)) return false;
    if (dot == std::string_view::npos) return true;
    if (part == Rules.TableParts) return false;
    Name.remove_prefix(dot + 1);
  }
}

std::string LookupStatement(std::string_view Table, std::string_view DataColumn,
                            std::string_view IndexColumn) {
  return "SELECT " + std::string(DataColumn) + " FROM " + std::string(Table) + " WHERE " +
         std::string(IndexColumn) + " = ?";
}

std::optional<TLookup> RequestedLookup(const TStrings& Params, std::string_view Document,
                                       const TIdentifierRules& Rules, const TLookupAllowlist* Allowed) {
  std::string table = Params.Values("T"), data = Params.Values("D"), index = Params.Values("I");
  if (!IsAcceptableTable(table, Rules) || !IsPlainIdentifier(data, Rules) ||
      !IsPlainIdentifier(index, Rules))
    return std::nullopt;
  // Without an allowlist the identifier rules alone decide. The index column must be listed too,
  // not just the column that is returned.
  if (Allowed && (!Allowed->AllowsTable(table) || !Allowed->AllowsColumn(data) || !Allowed->AllowsColumn(index)))
    return std::nullopt;
  return TLookup{LookupStatement(table, data, index), LookupKey(Document), data};
}

bool TryRequestedLookup(const TStrings& Params, std::string_view Document,
                        const TIdentifierRules& Rules,
                        const std::function<void(const TLookup&)>& Perform, const TLookupAllowlist* Allowed,
                        bool* LinkLost) {
  std::optional<TLookup> lookup = RequestedLookup(Params, Document, Rules, Allowed);
  if (!lookup) return false;
  try {
    Perform(*lookup);
    return true;
  } catch (const std::exception& failure) {
    // Written only when Perform throws, so the caller must set it to false beforehand.
    if (LinkLost) *LinkLost = odbc::LinkLost(failure);
    return false;
  }
}

}  // namespace tarvel
