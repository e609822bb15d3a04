// A sample script plugin, "tools": two functions and one host variable.
//
//   {$LOAD 'tools'}
//   <%= Reverse('abc') %>     -> cba
//   <%= Replicate('ab', 3) %>    -> ababab
//   <%= ToolsGreeting %>      -> Hello from tools
//
// Build it like any plugin: a shared library linked against libwebscript
// that exports Load, and if it likes Unload and Info (docs/plugins.md).
#include <string>

#include "script/engine/plugin_api.h"
#include "script/engine/script_errors.h"
#include "script/engine/value_convert.h"
#include "script/engine/web_script.h"

namespace {

using namespace tarvel;

class TReverseFunc : public TFunction {
public:
  TReverseFunc() : TFunction("Reverse", tcString, {tcString}) {}
  void Eval(int, const TArgList& args, TValue& result) override {
    std::string text = ValueToText(args.Value(0));
    result = TValue(std::string(text.rbegin(), text.rend()));
  }
};

class TReplicateFunc : public TFunction {
public:
  TReplicateFunc() : TFunction("Replicate", tcString, {tcString, tcInteger}) {}
  void Eval(int, const TArgList& args, TValue& result) override {
    const std::string text = ValueToText(args.Value(0));
    const int32_t count = ValueToInteger(args.Value(1));
    // A script must not be able to ask for gigabytes.
    if (count < 0 || text.size() * static_cast<size_t>(count) > kMaxReplicateBytes)
      throw ERTE("Replicate: count out of range");
    std::string out;
    for (int32_t i = 0; i < count; ++i) out += text;
    result = TValue(std::move(out));
  }

private:
  static constexpr size_t kMaxReplicateBytes = 1 << 20;
};

}  // namespace

extern "C" {

void Load(TWebScript* Engine) {
  Engine->AddFunction(std::make_unique<TReverseFunc>());
  Engine->AddFunction(std::make_unique<TReplicateFunc>());
  Engine->SetHostVariable("ToolsGreeting", THostValue(std::string("Hello from tools")));
}

// Host data items stay when a plugin goes (compiled nodes may still point
// at them); the variable says so instead.
void Unload(TWebScript* Engine) {
  Engine->SetHostVariable("ToolsGreeting", THostValue(std::string("Goodbye from tools")));
}

void Info(std::string* Text) { *Text += "Title=Sample tools\r\nVersion=1.0\r\nAuthor=Tarvel\r\n"; }

}  // extern "C"
