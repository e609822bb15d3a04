// Runs script texts in an engine with the standard libraries attached, and
// renders the outcome as one text: the output, or "! " and the plain text
// of the run-time message that ended the run (or of the first compile
// error).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "rtl/format_settings.h"
#include "script/engine/data_item.h"
#include "script/engine/value_convert.h"
#include "script/engine/web_script.h"
#include "script/libs/standard_libs.h"

namespace tarvel::testing {

class TLibScript {
public:
  TLibScript() { Libs = AttachStandardLibs(&Engine, Engine); }

  std::string Run(std::string_view text) {
    Engine.SetText(text);
    Engine.Compile();
    bool ok = !Engine.Msgs().HasErrors() && Engine.Execute();
    if (ok) return Engine.GetOutput(0);
    const TMsgs& msgs = Engine.Msgs();
    return msgs.Count() ? "! " + msgs.Items(msgs.Count() - 1).PlainText() : "! (no message)";
  }
  // The value of one expression, as Send writes it.
  std::string Eval(std::string_view expression) { return Run("Send(" + std::string(expression) + ")"); }

  TWebScript Engine;
  TStandardLibs Libs{};
};

// Fixed regional settings for the length of a test.
class TFixedSettings {
public:
  explicit TFixedSettings(const TFormatSettings& settings = EnglishFormatSettings()) : Saved_(FormatSettings()) {
    SetFormatSettings(settings);
  }
  ~TFixedSettings() { SetFormatSettings(Saved_); }

private:
  TFormatSettings Saved_;
};

struct TCase {
  std::string Script;
  std::string Expected;
};

// Runs each case's script (or, with asExpression, sends its value) and
// compares the outcome.
inline void CheckCases(TLibScript& s, std::initializer_list<TCase> cases, bool asExpression) {
  for (const TCase& c : cases) EXPECT_EQ(asExpression ? s.Eval(c.Script) : s.Run(c.Script), c.Expected) << c.Script;
}

}  // namespace tarvel::testing
