// Regional settings that differ from the defaults in every field the
// lookups use, so a test sees whether the settings were followed.
#pragma once

#include "rtl/format_settings.h"

namespace tarvel::testing {

class GermanStyleSettings {
public:
  GermanStyleSettings() : FSaved(FormatSettings()) {
    TFormatSettings settings = EnglishFormatSettings();
    settings.DecimalSeparator = ',';
    settings.DateSeparator = '.';
    settings.ShortDateFormat = "dd.mm.yyyy";
    settings.LongTimeFormat = "hh:nn:ss";
    SetFormatSettings(settings);
  }
  ~GermanStyleSettings() { SetFormatSettings(FSaved); }

private:
  TFormatSettings FSaved;
};

}  // namespace tarvel::testing
