// The file library's typed stream functions.
#include "script/libs/files_funcs.h"
#include "script/libs/stream_file.h"

namespace tarvel {

namespace {

// Looks up the stream file behind argument 0 anew on every call, so a handle closed in between is
// noticed. A text file's handle raises, for example, "Handle 5 is not an open stream file".
TsObj& Stream(const TFunction& f, const TArgList& args) {
  return HandleObject<TsObj>(*f.Engine, IntegerArg(args, 0), "stream file");
}

}  // namespace

// The three opening functions differ only in the mode they pass. When the file can't be opened,
// the exception leaves before result is assigned, so the script gets no handle.
void TsCreateFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(OpenHandle<TsObj>(*this, args, TwsStream::TOpen::Create));
}

void TsOpenFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(OpenHandle<TsObj>(*this, args, TwsStream::TOpen::Open));
}

void TsAppendFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(OpenHandle<TsObj>(*this, args, TwsStream::TOpen::Append));
}

// Size and seek go to the stream inside the handle's object, while the typed reads, writes and the
// end test use the object's own methods.
void TsSizeFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(int32_t(Stream(*this, args).Stream.Size()));
}

void TsSeekFunc::Eval(int, const TArgList& args, TValue&) { Stream(*this, args).Stream.Seek(IntegerArg(args, 1)); }

// Closing does not look at the kind of object in the slot.
void TsCloseFunc::Eval(int, const TArgList& args, TValue&) { Engine->CloseHandle(IntegerArg(args, 0)); }

void TsEofFunc::Eval(int, const TArgList& args, TValue& result) { result = TValue(Stream(*this, args).Eof()); }

// The function called, not an argument, decides which type is read and so which type the script
// receives.
void TsReadStringFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(Stream(*this, args).ReadString());
}

// The object is looked up before argument 1 is taken, so a bad handle raises before the value is
// converted. The other typed writes keep the same order.
void TsWriteStringFunc::Eval(int, const TArgList& args, TValue&) {
  Stream(*this, args).WriteString(TextArg(args, 1));
}

void TsReadIntegerFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(Stream(*this, args).ReadInteger());
}

void TsWriteIntegerFunc::Eval(int, const TArgList& args, TValue&) {
  Stream(*this, args).WriteInteger(IntegerArg(args, 1));
}

void TsReadFloatFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(Stream(*this, args).ReadFloat());
}

// The value comes through FloatArg, so what is written is a float whatever form the script's
// number had.
void TsWriteFloatFunc::Eval(int, const TArgList& args, TValue&) { Stream(*this, args).WriteFloat(FloatArg(args, 1)); }

void TsReadBooleanFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(Stream(*this, args).ReadBoolean());
}

// Argument 0 is the handle here too, which puts the value at index 1.
void TsWriteBooleanFunc::Eval(int, const TArgList& args, TValue&) {
  Stream(*this, args).WriteBoolean(BooleanArg(args, 1));
}

}  // namespace tarvel
