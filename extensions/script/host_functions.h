// The five host functions of script pages: the request's parameters, the
// client's session variables and the server's folders. Each reads the
// request that its module instance is serving right now.
#pragma once

#include "framework/core_contract/records.h"
#include "script/engine/function.h"

namespace tarvel {

class TWebScript;

// The request a module instance is serving; null between requests.
struct TtrvCurrentRequest {
  TIdHTTPRequestInfo* Request = nullptr;  // not owned
};

class TtrvHostFunc : public TFunction {
public:
  TtrvHostFunc(std::string_view name, const TtrvCurrentRequest& current, std::initializer_list<TTypeCode> pattern);

protected:
  TIdHTTPRequestInfo* Request() const { return Current_.Request; }
  TIdHTTPSession* Session() const { return Current_.Request ? Current_.Request->Session : nullptr; }

private:
  const TtrvCurrentRequest& Current_;
};

#define TARVEL_HOST_FUNCTION(Class)                                        \
  class Class : public TtrvHostFunc {                                      \
  public:                                                                  \
    using TtrvHostFunc::TtrvHostFunc;                                      \
    void Eval(int pattern, const TArgList& args, TValue& result) override; \
  };

TARVEL_HOST_FUNCTION(TtrvGetParamFunc)
TARVEL_HOST_FUNCTION(TtrvGetSessionFunc)
TARVEL_HOST_FUNCTION(TtrvSetSessionFunc)
TARVEL_HOST_FUNCTION(TtrvGetServerRootFunc)
TARVEL_HOST_FUNCTION(TtrvGetDocRootFunc)

#undef TARVEL_HOST_FUNCTION

// Adds the five functions to engine, in the order scripts document them.
void RegisterHostFunctions(TWebScript& engine, const TtrvCurrentRequest& current);

}  // namespace tarvel
