// Configuration files through the reader: any bytes load, and every
// section and key listed can be read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "config/ini_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const std::string file = "/tmp/tarvel-fuzz-config-" + std::to_string(getpid()) + ".conf";
  if (FILE* out = std::fopen(file.c_str(), "wb")) {
    std::fwrite(Data, 1, Size, out);
    std::fclose(out);
  }
  tarvel::TkvIniFile ini(file);
  tarvel::TStringList sections;
  ini.ListSections(sections);
  for (int s = 0; s < sections.Count(); ++s) {
    tarvel::TStringList keys, lines;
    ini.ListKeys(sections[s], keys);
    ini.ListSectionLines(sections[s], lines);
    for (int k = 0; k < keys.Count(); ++k) {
      (void)ini.GetText(sections[s], keys[k], "");
      (void)ini.GetInteger(sections[s], keys[k], 0);
    }
  }
  return 0;
}
