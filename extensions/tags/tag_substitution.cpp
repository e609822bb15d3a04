#include "extensions/tags/tag_substitution.h"

#include "rtl/text.h"

namespace tarvel {

namespace {

// The entry's text up to and including its first "=" (empty without one).
std::string NamePart(const std::string& Entry) {
  size_t eq = Entry.find('=');
  return eq == std::string::npos ? std::string() : Entry.substr(0, eq + 1);
}

std::string ValuePart(const std::string& Entry) {
  size_t eq = Entry.find('=');
  return eq == std::string::npos ? Entry : Entry.substr(eq + 1);
}

// Replaces every ":" + Name (without regard to case) from left to right;
// inserted text is not searched again.
std::string ReplaceVariable(const std::string& Text, std::string_view Name,
                            const std::string& Replacement) {
  std::string r;
  size_t i = 0;
  for (size_t colon; (colon = Text.find(':', i)) != std::string::npos;) {
    r.append(Text, i, colon - i);
    if (SameText(std::string_view(Text).substr(colon + 1, Name.size()), Name)) {
      r += Replacement;
      i = colon + 1 + Name.size();
    } else {
      r += ':';
      i = colon + 1;
    }
  }
  r.append(Text, i);
  return r;
}

std::string SubstituteColons(std::string Value, const TTagVariables& Variables) {
  const TStringList& lines = Variables.Lines();
  // Every pattern starts with ":", so once none is left no pass can match.
  for (int i = 0; i < lines.Count() && Value.find(':') != std::string::npos; ++i) {
    std::string name = lines.Names(i);
    Value = ReplaceVariable(Value, name, Variables.Lookup(name));
  }
  return Value;
}

}  // namespace

void ColonSubstitution(TStrings& TagParams, const TTagVariables& Variables) {
  for (int i = 0; i < TagParams.Count(); ++i) {
    std::string entry = TagParams[i];
    if (entry.find(':') == std::string::npos) continue;
    TagParams.Put(i, NamePart(entry) + SubstituteColons(ValuePart(entry), Variables));
  }
}

void HashSubstitution(TStrings& TagParams, const TTagVariables& Variables) {
  for (int i = 0; i < TagParams.Count(); ++i) {
    std::string entry = TagParams[i];
    if (entry.empty() || entry[0] != '#') continue;
    size_t close = entry.find('#', 1);
    std::string name = close == std::string::npos ? std::string() : entry.substr(1, close - 1);
    std::string value = Variables.Lookup(name);
    if (!value.empty()) TagParams.Put(i, NamePart(entry) + value);
  }
}

}  // namespace tarvel
