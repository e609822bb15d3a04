// The page producer: copies a template to its output and replaces each
// <#...> tag by what its tag handler returns. It knows no tag names of its
// own; the vocabulary belongs to the handler.
//
// Template format, on single bytes: a blank is any character from 1 to 32;
// the template ends at its end or its first NUL. A tag is "<", optional
// blanks, "#", optional blanks, the tag name (a name token, or else the one
// character that follows), then the parameter text up to the first ">" or
// the end of the template, trimmed of blanks at both ends. A "<" that does
// not begin a tag is written together with the token after it, the blanks
// between them dropped; everything else is copied byte for byte.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "rtl/component.h"
#include "rtl/strings.h"

namespace tarvel {

// Called once per tag, in template order. TagParams holds the tag's decoded
// fields (normally name=value) and is discarded after the call; whatever
// ReplaceText holds afterwards (it starts empty) replaces the whole tag and
// is not searched for tags.
using THTMLTagEvent =
    std::function<void(const std::string& TagString, TStrings& TagParams, std::string& ReplaceText)>;

class TPageProducer : public TComponent {
public:
  using TComponent::TComponent;

  // The page made from Template. Raises EParserError for a line too long
  // for the reader's window, EConvertError for a bad "%" escape, and passes
  // on whatever the handler raises; no output is returned then.
  std::string Produce(std::string_view Template) const;

  THTMLTagEvent OnHTMLTag;  // unassigned: every tag is removed

  std::string ClassName() const override { return "TPageProducer"; }
};

}  // namespace tarvel
