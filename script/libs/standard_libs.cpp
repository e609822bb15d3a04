/*
 * Creates the utility and file libraries under one owner, names them and binds both to the given
 * engine.
 */
#include "script/libs/standard_libs.h"

namespace tarvel {

TStandardLibs AttachStandardLibs(TComponent* owner, TWebScript& engine) {
  TStandardLibs libs{Create<TwsUtilsLib>(owner), Create<TwsFilesLib>(owner)};
  libs.UtilsLib->SetName("UtilsLib");
  libs.FilesLib->SetName("FilesLib");
  libs.UtilsLib->SetScript(&engine);
  libs.FilesLib->SetScript(&engine);
  return libs;
}

}  // namespace tarvel
