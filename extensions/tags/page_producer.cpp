#include "extensions/tags/page_producer.h"

#include "extensions/tags/tag_params.h"
#include "extensions/tags/template_reader.h"
#include "rtl/text.h"

namespace tarvel {

namespace {

// The rest of a tag after its "#": name, parameters, handler call.
void ProduceTag(TTemplateReader& Reader, const THTMLTagEvent& OnHTMLTag, std::string& Out) {
  Reader.SkipBlanks();
  std::string tagString(Reader.ReadToken());
  TStringList tagParams;
  // "<#>" is a tag named ">" that ends right there; "<#" at the very end
  // has an empty name and nothing more.
  if (!tagString.empty() && tagString != ">")
    SplitTagParams(Trim(Reader.ReadUpTo('>')), tagParams);
  std::string replaceText;
  if (OnHTMLTag) OnHTMLTag(tagString, tagParams, replaceText);
  Out += replaceText;
}

}  // namespace

std::string TPageProducer::Produce(std::string_view Template) const {
  TTemplateReader reader(Template);
  std::string out;
  out.reserve(Template.size());
  for (;;) {
    reader.CopyText(out);
    if (reader.AtEnd()) return out;
    reader.ReadToken();  // the "<"
    reader.SkipBlanks();
    std::string_view token = reader.ReadToken();
    if (token == "#") {
      ProduceTag(reader, OnHTMLTag, out);
      continue;
    }
    // Not a tag: the "<" and its token are copied, and that token is not
    // examined again, so "<<#X>" stays text.
    out += '<';
    out += token;
  }
}

}  // namespace tarvel
