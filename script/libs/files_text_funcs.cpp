// The file library's text file functions.
#include "script/libs/files_funcs.h"
#include "script/libs/text_file.h"

namespace tarvel {

namespace {

// The text file counterpart of the stream lookup: a handle of a stream file raises "is not an open
// text file".
TfObj& TextFile(const TFunction& f, const TArgList& args) {
  return HandleObject<TfObj>(*f.Engine, IntegerArg(args, 0), "text file");
}

// The values after the handle, each as the engine writes a value as text.
std::string ValuesText(const TArgList& args) {
  // Starts at 1 because argument 0 is the handle. Nothing goes between the values, so "n=" and 5
  // give "n=5"; no values give empty text.
  std::string text;
  for (int i = 1; i < args.Count(); ++i) AppendValueText(text, args.Value(i));
  return text;
}

}  // namespace

// As with streams, the opening functions differ only in mode, and the file is open before a handle
// exists.
void TfCreateFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(OpenHandle<TfObj>(*this, args, TfObj::TMode::Rewrite));
}

void TfOpenFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(OpenHandle<TfObj>(*this, args, TfObj::TMode::Reset));
}

void TfAppendFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(OpenHandle<TfObj>(*this, args, TfObj::TMode::Append));
}

// The engine closes whatever object the handle names, so a stream file's handle works here too.
void TfCloseFunc::Eval(int, const TArgList& args, TValue&) { Engine->CloseHandle(IntegerArg(args, 0)); }

void TfEofFunc::Eval(int, const TArgList& args, TValue& result) { result = TValue(TextFile(*this, args).Eof()); }

void TfReadFunc::Eval(int, const TArgList& args, TValue& result) { result = TValue(TextFile(*this, args).Read()); }

// All values are converted before the single Write, so a failing conversion leaves nothing half
// written.
void TfWriteFunc::Eval(int, const TArgList& args, TValue&) { TextFile(*this, args).Write(ValuesText(args)); }

void TfReadLnFunc::Eval(int, const TArgList& args, TValue& result) { result = TValue(TextFile(*this, args).ReadLn()); }

// The line end is CR LF on this platform too; without values it is all that is written.
void TfWriteLnFunc::Eval(int, const TArgList& args, TValue&) { TextFile(*this, args).Write(ValuesText(args) + "\r\n"); }

}  // namespace tarvel
