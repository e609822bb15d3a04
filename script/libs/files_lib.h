// TwsFilesLib: lets scripts test files and folders, take file names apart,
// and read and write typed stream files and text files. Open files are
// integer handles of the engine's handle table and are closed at the end of
// every run.
//
// Names from scripts are resolved against the engine's IncludePath; a name
// that climbs with "../" or "..\" is cut to its last component first.
//
//   auto* FilesLib = Create<TwsFilesLib>(owner);
//   FilesLib->SetScript(engine);
#pragma once

#include "script/engine/ws_lib.h"

namespace tarvel {

class TwsFilesLib : public TwsLib {
public:
  using TwsLib::TwsLib;
  std::string ClassName() const override { return "TwsFilesLib"; }

  void AddFunctions() override;
};

}  // namespace tarvel
