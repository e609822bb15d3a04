// TwsUtilsLib: the everyday functions of the script language (arithmetic,
// date and time, strings, conversions, random numbers, OneWay) and the
// StringReplace constants rfAllIgnoreCase, rfReplaceAll, rfIgnoreCase.
//
//   auto* UtilsLib = Create<TwsUtilsLib>(owner);
//   UtilsLib->SetScript(engine);   // adds the functions and constants
#pragma once

#include "script/engine/ws_lib.h"

namespace tarvel {

class TwsUtilsLib : public TwsLib {
public:
  // Seeds the process-wide random generator from the clock, as Randomize.
  explicit TwsUtilsLib(TComponent* AOwner = nullptr);
  std::string ClassName() const override { return "TwsUtilsLib"; }

  void AddFunctions() override;
  // Also takes the three constants out of the engine.
  void RemoveFunctions() override;
};

}  // namespace tarvel
