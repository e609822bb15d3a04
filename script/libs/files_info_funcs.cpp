// The file library's tests of files and folders and its name functions.
#include "script/libs/file_info.h"
#include "script/libs/file_names.h"
#include "script/libs/files_funcs.h"

namespace tarvel {

// The functions here that ask the disk get their names through this one; the Extract functions
// work on the text as given. The parts are joined without a separator: "/data/" and "x" give
// "/data/x", but "/data" and "x" give "/datax".
std::string ResolvedName(const TFunction& f, const TArgList& args, int i) {
  return ResolveFileName(TextArg(args, i), f.Engine->IncludePath());
}

void TFileExistsFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(FileExists(ResolvedName(*this, args, 0)));
}

void TDirectoryExistsFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(DirectoryExists(ResolvedName(*this, args, 0)));
}

// This is text work only, so the file need not exist and ".." is not cut.
void TExtractFileNameFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(ExtractFileName(TextArg(args, 0)));
}

void TExtractFilePathFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(ExtractFilePath(TextArg(args, 0)));
}

// "C:\dir\a.txt" gives "C:\dir", where extractfilepath keeps the final slash.
void TExtractFileDirFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(ExtractFileDir(TextArg(args, 0)));
}

void TExtractFileDriveFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(ExtractFileDrive(TextArg(args, 0)));
}

// The dot belongs to the result: "a.tar.gz" gives ".gz", and "dir.d/file" gives empty text because
// its dot lies before the name.
void TExtractFileExtFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(ExtractFileExt(TextArg(args, 0)));
}

void TFileAgeFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(FileAge(ResolvedName(*this, args, 0)));
}

// Handing on a failed fileage's -1 raises EConvertError.
void TFileDateToDateTimeFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(FileDateToDateTime(IntegerArg(args, 0)));
}

// A missing path gives -1, which has every attribute bit set, so a script must compare with -1
// before it tests bits.
void TFileGetAttrFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(FileGetAttr(ResolvedName(*this, args, 0)));
}

}  // namespace tarvel
