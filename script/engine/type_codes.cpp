/*
 * Spells out a type code by testing its bits, for messages about arguments: 260 gives "ARRAY
 * INTEGER".
 */
#include "script/engine/type_codes.h"

#include <array>
#include <string_view>
#include <utility>

namespace tarvel {

namespace {
// The table's order, not the bit values, fixes the order of the names, so 6 gives
// "INTEGER/BOOLEAN".
constexpr std::array<std::pair<TTypeCode, std::string_view>, 7> kBaseNames = {{
    {tcVoid, "VOID"}, {tcInteger, "INTEGER"}, {tcFloat, "FLOAT"}, {tcString, "STRING"},
    {tcBoolean, "BOOLEAN"}, {tcObject, "OBJECT"}, {tcClass, "CLASS"},
}};
}  // namespace

std::string TypeText(TTypeCode code) {
  std::string base;
  for (const auto& [bit, name] : kBaseNames) {
    if (!(code & bit)) continue;
    if (!base.empty()) base += '/';
    base += name;
  }
  std::string text;
  if (code & tcArray) text += "ARRAY ";
  if (code & tcVar) text += "VAR ";
  if (code & tcFunc) text += "FUNC ";
  text += base;
  if (code & tcOpen) text += " OPEN";
  return text;
}

}  // namespace tarvel
