// The output functions: the engine's outputs as scripts see them.
#include <string>

#include "script/engine/builtins.h"
#include "script/engine/value_convert.h"
#include "script/engine/web_script.h"

namespace tarvel {

namespace {

// Appends the text of arguments first.. to out; a value that has no text
// leaves out as it was.
void AppendArgs(std::string& out, const TArgList& args, int first, bool newLine) {
  // Values go straight into the engine's text with no buffer between, so the length on entry is
  // what allows a half-finished send to be undone.
  size_t before = out.size();
  try {
    for (int i = first; i < args.Count(); ++i) AppendValueText(out, args.Value(i));
  } catch (...) {
    // With 10 bytes in out, a first value of 3 bytes and a second that throws, out shrinks from 13
    // back to 10; the rethrow still ends the call as failed.
    out.resize(before);
    throw;
  }
  // Reached only once the loop has finished, so a failed send adds no line break; with no
  // arguments the break alone is added.
  if (newLine) out += "\r\n";
}

}  // namespace

void TAddOutputFunc::Eval(int, const TArgList&, TValue& result) { result = TValue(Engine->AddOutput()); }

void TGetActiveOutputFunc::Eval(int, const TArgList&, TValue& result) {
  result = TValue(Engine->ActiveOutputIndex());
}

void TSetActiveOutputFunc::Eval(int, const TArgList& args, TValue&) {
  Engine->SetActiveOutput(IntegerArg(args, 0));
}

void TGetOutputCountFunc::Eval(int, const TArgList&, TValue& result) { result = TValue(Engine->OutputCount()); }

void TGetOutputFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(Engine->GetOutput(IntegerArg(args, 0)));
}

void TSetOutputFunc::Eval(int, const TArgList& args, TValue&) {
  Engine->SetOutput(IntegerArg(args, 0), TextArg(args, 1));
}

// The active index is read anew on each call, so switching outputs affects later sends.
void TSendFunc::Eval(int, const TArgList& args, TValue&) {
  AppendArgs(Engine->OutputText(Engine->ActiveOutputIndex()), args, 0, false);
}

void TSendLnFunc::Eval(int, const TArgList& args, TValue&) {
  AppendArgs(Engine->OutputText(Engine->ActiveOutputIndex()), args, 0, true);
}

// Argument 0 picks the output, so the text starts at argument 1.
void TSendToFunc::Eval(int, const TArgList& args, TValue&) {
  AppendArgs(Engine->OutputText(IntegerArg(args, 0)), args, 1, false);
}

void TSendLnToFunc::Eval(int, const TArgList& args, TValue&) {
  AppendArgs(Engine->OutputText(IntegerArg(args, 0)), args, 1, true);
}

void TSendFileFunc::Eval(int, const TArgList& args, TValue&) { Engine->SendFile(TextArg(args, 0)); }

}  // namespace tarvel
