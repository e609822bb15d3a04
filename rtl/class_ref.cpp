/*
 * Answers queries on enumeration types and class references. Ancestry and property lookups walk
 * the Parent links until null. The property pointers they return lead into the references' own
 * OwnProperties, so they hold only while those lists stay unchanged.
 */
#include "rtl/class_ref.h"

#include "rtl/text.h"

namespace tarvel {

std::string TEnumType::NameOf(int64_t ordinal) const {
  for (size_t i = 0; i < Ordinals.size(); ++i)
    if (Ordinals[i] == ordinal) return Names[i];
  return {};
}

int64_t TEnumType::OrdinalOf(std::string_view name) const {
  for (size_t i = 0; i < Names.size(); ++i)
    if (SameText(Names[i], name)) return Ordinals[i];
  return -1;
}

// A class counts as inheriting from itself; a null ancestor gives false.
bool TClassRef::InheritsFrom(const TClassRef* ancestor) const {
  for (const TClassRef* c = this; c; c = c->Parent)
    if (c == ancestor) return true;
  return false;
}

std::vector<const TPropInfo*> TClassRef::PublishedProperties() const {
  std::vector<const TPropInfo*> props = Parent ? Parent->PublishedProperties() : std::vector<const TPropInfo*>();
  for (const TPropInfo& own : OwnProperties) {
    bool replaced = false;
    for (const TPropInfo*& p : props)
      if (SameText(p->Name, own.Name)) {
        // Keeps the ancestor's slot: inherited A, B and own b, C give A, b, C.
        p = &own;
        replaced = true;
      }
    if (!replaced) props.push_back(&own);
  }
  return props;
}

// Starts at this class, so a redeclaration hides the ancestor's property.
const TPropInfo* TClassRef::FindProperty(std::string_view name) const {
  for (const TClassRef* c = this; c; c = c->Parent)
    for (const TPropInfo& p : c->OwnProperties)
      if (SameText(p.Name, name)) return &p;
  return nullptr;
}

const TEnumType& BooleanEnumType() {
  static const TEnumType type{"Boolean", {"False", "True"}, {0, 1}};
  return type;
}

}  // namespace tarvel
