/*
 * Turns the page held in the response into its final text by running it through a template
 * producer. The constructor ties the producer and the module's events to methods of this instance.
 * Dispatch hands the page to the producer, which calls back through OnHTMLTag for a tag's
 * replacement; the variables must exist by then, as the callback dereferences them without a
 * check.
 */
#include "extensions/tags/tags_module.h"

#include "extensions/tags/tag_actions.h"
#include "extensions/tags/tag_substitution.h"

namespace tarvel {

TfrmTags::TfrmTags(TComponent* AOwner) : TKxMatrixModule(AOwner, "frmTags") {
  Producer = Create<TPageProducer>(this);
  Producer->SetName("Producer");
  Producer->OnHTMLTag = [this](const std::string& TagString, TStrings& TagParams,
                               std::string& ReplaceText) {
    ProducerHTMLTag(TagString, TagParams, ReplaceText);
  };
  OnCreate = [this](TObject* Sender) { KxMatrixModuleCreate(Sender); };
  OnDestroy = [this](TObject* Sender) { KxMatrixModuleDestroy(Sender); };
  OnDispatch = [this](TIdPeerThread* AThread, TIdHTTPRequestInfo* RequestInfo,
                      TIdHTTPResponseInfo* ResponseInfo) {
    KxMatrixModuleDispatch(AThread, RequestInfo, ResponseInfo);
  };
}

void TfrmTags::KxMatrixModuleCreate(TObject*) { Variables = std::make_unique<TTagVariables>(); }

void TfrmTags::KxMatrixModuleDestroy(TObject*) { Variables.reset(); }

void TfrmTags::KxMatrixModuleDispatch(TIdPeerThread*, TIdHTTPRequestInfo*,
                                      TIdHTTPResponseInfo* ResponseInfo) {
  // Every page gets one more line break than the file it was made from.
  ResponseInfo->SetContentText(Producer->Produce(ResponseInfo->ContentText + "\r\n"));
}

void TfrmTags::ProducerHTMLTag(const std::string& TagString, TStrings& TagParams,
                               std::string& ReplaceText) {
  const TTagEntry* tag = FindTag(TagString);
  // Colons go first: with x=Title, "#:x#" becomes "#Title#", and the hash step then looks up
  // Title. Text that the hash step brings in is not searched for ":name".
  ColonSubstitution(TagParams, *Variables);
  HashSubstitution(TagParams, *Variables);
  TTagCall call{TagParams, *Variables};
  // A tag name without an action is read as a variable name.
  ReplaceText = tag ? tag->Action(call) : Variables->Lookup(TagString);
}

}  // namespace tarvel
