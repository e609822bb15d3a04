// TfrmTags, the dispatch module of TRVTags: the loaded page is a template
// whose tags are replaced by dates, weekday names, page variables, included
// files, arithmetic results and case conversions.
#pragma once

#include <memory>
#include <string>

#include "extensions/tags/page_producer.h"
#include "extensions/tags/tag_variables.h"
#include "framework/matrix_module.h"

namespace tarvel {

class TfrmTags : public TKxMatrixModule {
public:
  explicit TfrmTags(TComponent* AOwner);

  std::string ClassName() const override { return "TfrmTags"; }

  TPageProducer* Producer;  // owned as a component
  // This instance's variables: they stay from one request to the next for
  // as long as the instance lives. Only one request uses an instance at a
  // time, so no lock guards them.
  std::unique_ptr<TTagVariables> Variables;

private:
  void KxMatrixModuleCreate(TObject* Sender);
  void KxMatrixModuleDestroy(TObject* Sender);
  void KxMatrixModuleDispatch(TIdPeerThread* AThread, TIdHTTPRequestInfo* RequestInfo,
                              TIdHTTPResponseInfo* ResponseInfo);
  void ProducerHTMLTag(const std::string& TagString, TStrings& TagParams, std::string& ReplaceText);
};

}  // namespace tarvel
