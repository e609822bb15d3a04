/*
 * Fills the library's function table, tying each script name to the class that runs it, its result
 * type and its argument types. The opening functions return an integer handle, which the reading,
 * writing and closing functions take as their first argument. The functions beginning with "s"
 * work on stream files and those with "f" on text files, and each group rejects the other's
 * handles except when closing.
 */
#include "script/libs/files_lib.h"

#include <initializer_list>
#include <memory>

#include "script/libs/files_funcs.h"

namespace tarvel {

namespace {

// Builds the function object and hands its ownership to the library.
template <class F>
void Add(TwsLib& lib, std::string_view name, TTypeCode result, std::initializer_list<TTypeCode> pattern) {
  lib.AddFunction(std::make_unique<F>(name, result, pattern));
}

// Short names keep the table at one line per function. This F is the float type code, unrelated to
// the template parameter of Add.
constexpr TTypeCode V = tcVoid, B = tcBoolean, I = tcInteger, F = tcFloat, S = tcString;
constexpr TTypeCode OpenValues = tcAdd | tcOpen;  // INTEGER/FLOAT/STRING OPEN

}  // namespace

// "direcotryexists" is the name scripts know the folder test by.
void TwsFilesLib::AddFunctions() {
  // The position of a type in a pattern is the index by which the function's Eval reads that
  // argument, so the two must be changed together.
  TwsLib& l = *this;
  Add<TFileExistsFunc>(l, "fileexists", B, {S});
  Add<TDirectoryExistsFunc>(l, "direcotryexists", B, {S});
  Add<TExtractFileNameFunc>(l, "extractfilename", S, {S});
  Add<TExtractFilePathFunc>(l, "extractfilepath", S, {S});
  Add<TExtractFileDirFunc>(l, "extractfiledir", S, {S});
  Add<TExtractFileDriveFunc>(l, "extractfiledrive", S, {S});
  Add<TExtractFileExtFunc>(l, "extractfileext", S, {S});
  Add<TFileAgeFunc>(l, "fileage", I, {S});
  // A date and time reaches scripts as a float, hence the result type.
  Add<TFileDateToDateTimeFunc>(l, "filedatetodatetime", F, {I});
  Add<TFileGetAttrFunc>(l, "filegetattr", I, {S});
  Add<TsCreateFunc>(l, "sCreate", I, {S});
  Add<TsOpenFunc>(l, "sOpen", I, {S});
  Add<TsAppendFunc>(l, "sAppend", I, {S});
  Add<TsSizeFunc>(l, "sSize", I, {I});
  // Functions with a void result leave Eval's result parameter untouched.
  Add<TsSeekFunc>(l, "sSeek", V, {I, I});
  Add<TsCloseFunc>(l, "sClose", V, {I});
  Add<TsEofFunc>(l, "sEof", B, {I});
  Add<TsReadStringFunc>(l, "sReadString", S, {I});
  Add<TsWriteStringFunc>(l, "sWriteString", V, {I, S});
  Add<TsReadIntegerFunc>(l, "sReadInteger", I, {I});
  Add<TsWriteIntegerFunc>(l, "sWriteInteger", V, {I, I});
  Add<TsReadFloatFunc>(l, "sReadFloat", F, {I});
  Add<TsWriteFloatFunc>(l, "sWriteFloat", V, {I, F});
  Add<TsReadBooleanFunc>(l, "sReadBoolean", B, {I});
  Add<TsWriteBooleanFunc>(l, "sWriteBoolean", V, {I, B});
  Add<TfCreateFunc>(l, "fCreate", I, {S});
  Add<TfOpenFunc>(l, "fOpen", I, {S});
  Add<TfAppendFunc>(l, "fAppend", I, {S});
  Add<TfCloseFunc>(l, "fClose", V, {I});
  Add<TfEofFunc>(l, "fEof", B, {I});
  Add<TfReadFunc>(l, "fRead", S, {I});
  // The open pattern lets a call pass several values after the handle; they are joined into one
  // text before writing.
  Add<TfWriteFunc>(l, "fWrite", V, {I, OpenValues});
  Add<TfReadLnFunc>(l, "fReadLn", S, {I});
  Add<TfWriteLnFunc>(l, "fWriteLn", V, {I, OpenValues});
}

}  // namespace tarvel
