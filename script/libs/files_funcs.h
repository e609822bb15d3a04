// The functions of the file library (TwsFilesLib), one class each.
#pragma once

#include <memory>

#include "rtl/exception.h"
#include "script/libs/lib_function.h"
#include "script/engine/web_script.h"

namespace tarvel {

// Testing and naming files.
TARVEL_LIB_FUNCTION(TFileExistsFunc)
TARVEL_LIB_FUNCTION(TDirectoryExistsFunc)
TARVEL_LIB_FUNCTION(TExtractFileNameFunc)
TARVEL_LIB_FUNCTION(TExtractFilePathFunc)
TARVEL_LIB_FUNCTION(TExtractFileDirFunc)
TARVEL_LIB_FUNCTION(TExtractFileDriveFunc)
TARVEL_LIB_FUNCTION(TExtractFileExtFunc)
TARVEL_LIB_FUNCTION(TFileAgeFunc)
TARVEL_LIB_FUNCTION(TFileDateToDateTimeFunc)
TARVEL_LIB_FUNCTION(TFileGetAttrFunc)
// Typed stream files.
TARVEL_LIB_FUNCTION(TsCreateFunc)
TARVEL_LIB_FUNCTION(TsOpenFunc)
TARVEL_LIB_FUNCTION(TsAppendFunc)
TARVEL_LIB_FUNCTION(TsSizeFunc)
TARVEL_LIB_FUNCTION(TsSeekFunc)
TARVEL_LIB_FUNCTION(TsCloseFunc)
TARVEL_LIB_FUNCTION(TsEofFunc)
TARVEL_LIB_FUNCTION(TsReadStringFunc)
TARVEL_LIB_FUNCTION(TsWriteStringFunc)
TARVEL_LIB_FUNCTION(TsReadIntegerFunc)
TARVEL_LIB_FUNCTION(TsWriteIntegerFunc)
TARVEL_LIB_FUNCTION(TsReadFloatFunc)
TARVEL_LIB_FUNCTION(TsWriteFloatFunc)
TARVEL_LIB_FUNCTION(TsReadBooleanFunc)
TARVEL_LIB_FUNCTION(TsWriteBooleanFunc)
// Text files.
TARVEL_LIB_FUNCTION(TfCreateFunc)
TARVEL_LIB_FUNCTION(TfOpenFunc)
TARVEL_LIB_FUNCTION(TfAppendFunc)
TARVEL_LIB_FUNCTION(TfCloseFunc)
TARVEL_LIB_FUNCTION(TfEofFunc)
TARVEL_LIB_FUNCTION(TfReadFunc)
TARVEL_LIB_FUNCTION(TfWriteFunc)
TARVEL_LIB_FUNCTION(TfReadLnFunc)
TARVEL_LIB_FUNCTION(TfWriteLnFunc)

// The object behind a handle of the engine's table: raises "Invalid
// Handle." / "Handle Closed." as the engine does, and "Handle %d is not an
// open <kind>" for an object of another kind.
template <class T>
T& HandleObject(TWebScript& engine, int32_t handle, const char* kind) {
  if (auto* object = dynamic_cast<T*>(engine.GetHandle(handle))) return *object;
  throw Exception("Handle " + std::to_string(handle) + " is not an open " + kind);
}

// The script's name resolved against the engine's include path.
std::string ResolvedName(const TFunction& f, const TArgList& args, int i);

// Opens the file named by argument 0 as a T and registers it. The object is
// made (and the file opened) before it gets a handle, so a failed opening
// registers nothing.
template <class T, class Mode>
int32_t OpenHandle(const TFunction& f, const TArgList& args, Mode mode) {
  auto object = std::make_unique<T>(ResolvedName(f, args, 0), mode);
  return f.Engine->AddHandle(std::move(object));
}

}  // namespace tarvel
