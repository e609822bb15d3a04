// A plugin for the tests only: its "Info" lacks the author, and its "Load"
// adds "PartialHello" and then "Reverse", which fails while the sample
// "tools" plugin is loaded in the same engine.
#include <memory>
#include <string>

#include "script/engine/plugin_api.h"
#include "script/engine/web_script.h"

namespace {

using namespace tarvel;

class TConstTextFunc : public TFunction {
public:
  TConstTextFunc(std::string_view name, std::string text) : TFunction(name, tcString, {}), Text_(std::move(text)) {}
  void Eval(int, const TArgList&, TValue& result) override { result = TValue(Text_); }

private:
  std::string Text_;
};

}  // namespace

extern "C" {

void Load(TWebScript* Engine) {
  Engine->AddFunction(std::make_unique<TConstTextFunc>("PartialHello", "hello"));
  Engine->AddFunction(std::make_unique<TConstTextFunc>("Reverse", "not reversed"));
}

void Info(std::string* Text) { *Text += "Title=Partial\nVersion=0.1\n"; }

}  // extern "C"
