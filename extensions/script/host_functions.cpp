/*
 * Each script call lands in an Eval, which reads its arguments as text through TextArg and puts
 * any answer in result. RegisterHostFunctions gives one engine an object of each class, all bound
 * to the same request record, so they are registered once while the record changes from request to
 * request. With no request or no session, the readers answer with empty text.
 */
#include "extensions/script/host_functions.h"

#include <memory>
#include <string>

#include "script/engine/value_convert.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

std::string TextArg(const TArgList& args, int index) { return ValueToText(args.Value(index)); }

template <class F>
void AddHostFunction(TWebScript& engine, std::string_view name, const TtrvCurrentRequest& current,
                     std::initializer_list<TTypeCode> pattern) {
  engine.AddFunction(std::make_unique<F>(name, current, pattern));
}

}  // namespace

// Current_ is a reference, not a copy: a request stored in the record after registration is seen
// by the next Eval. The record must therefore stay alive as long as Eval can be called.
TtrvHostFunc::TtrvHostFunc(std::string_view name, const TtrvCurrentRequest& current,
                           std::initializer_list<TTypeCode> pattern)
    : TFunction(name, tcString, pattern), Current_(current) {}

void TtrvGetParamFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(Request() ? Request()->Params.Values(TextArg(args, 0)) : std::string());
}

// The session's list is shared with the client's other requests: each
// read and write holds the session's lock for exactly that one step.
void TtrvGetSessionFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(Session() ? Session()->ReadValue(TextArg(args, 0)) : std::string());
}

// Without a session the value is silently dropped; result is left untouched either way.
void TtrvSetSessionFunc::Eval(int, const TArgList& args, TValue&) {
  if (Session()) Session()->WriteValue(TextArg(args, 0), TextArg(args, 1));
}

void TtrvGetServerRootFunc::Eval(int, const TArgList&, TValue& result) {
  result = TValue(Request() ? Request()->ServerRoot : std::string());
}

void TtrvGetDocRootFunc::Eval(int, const TArgList&, TValue& result) {
  result = TValue(Request() ? Request()->DocumentRoot : std::string());
}

// Each pattern lists as many types as its Eval reads arguments: SetSessionVar has two and reads
// indexes 0 and 1.
void RegisterHostFunctions(TWebScript& engine, const TtrvCurrentRequest& current) {
  AddHostFunction<TtrvGetParamFunc>(engine, "GetParam", current, {tcString});
  AddHostFunction<TtrvGetSessionFunc>(engine, "GetSessionVar", current, {tcString});
  AddHostFunction<TtrvSetSessionFunc>(engine, "SetSessionVar", current, {tcString, tcString});
  AddHostFunction<TtrvGetServerRootFunc>(engine, "GetServerRoot", current, {});
  AddHostFunction<TtrvGetDocRootFunc>(engine, "GetDocRoot", current, {});
}

}  // namespace tarvel
