// String functions of the utility library.
#include "rtl/text.h"
#include "script/libs/text_edit.h"
#include "script/libs/utils_funcs.h"

namespace tarvel {

namespace {

// The text of a VAR STRING argument, which arrives unevaluated.
std::string VarText(const TArgList& args, int i) { return ValueToText(args.Items(i)->Eval()); }

}  // namespace

void TInsertFunc::Eval(int, const TArgList& args, TValue& result) {
  args.Items(1)->Assign(TValue(InsertText(TextArg(args, 0), VarText(args, 1), IntegerArg(args, 2))));
}

void TDeleteFunc::Eval(int, const TArgList& args, TValue& result) {
  args.Items(0)->Assign(TValue(DeleteText(VarText(args, 0), IntegerArg(args, 1), IntegerArg(args, 2))));
}

void TCopyFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(CopyText(TextArg(args, 0), IntegerArg(args, 1), IntegerArg(args, 2)));
}

void TPosFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(PosText(TextArg(args, 0), TextArg(args, 1)));
}

void TSetLengthfunc::Eval(int, const TArgList& args, TValue& result) {
  args.Items(0)->Assign(TValue(ResizeText(VarText(args, 0), IntegerArg(args, 1))));
}

// Pattern 0 has no mode: the first occurrence, case-sensitive.
void TStringReplaceFunc::Eval(int pattern, const TArgList& args, TValue& result) {
  std::string s = TextArg(args, 0), old = TextArg(args, 1), replacement = TextArg(args, 2);
  result = TValue(pattern == 0 ? ReplaceFirst(s, old, replacement)
                               : ReplaceText(s, old, replacement, IntegerArg(args, 3)));
}

void TUpperCaseFunc::Eval(int, const TArgList& args, TValue& result) { result = TValue(UpperCase(TextArg(args, 0))); }

void TLowerCaseFunc::Eval(int, const TArgList& args, TValue& result) { result = TValue(LowerCase(TextArg(args, 0))); }

void TAnsiUpperCaseFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(AnsiUpperCase(TextArg(args, 0)));
}

void TAnsiLowerCaseFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(AnsiLowerCase(TextArg(args, 0)));
}

void TCompareStrFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(CompareBytes(TextArg(args, 0), TextArg(args, 1)));
}

void TAnsiCompareStrFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(AnsiCompareStr(TextArg(args, 0), TextArg(args, 1)));
}

void TCompareTextFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(CompareBytesText(TextArg(args, 0), TextArg(args, 1)));
}

void TAnsiCompareTextFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(AnsiCompareText(TextArg(args, 0), TextArg(args, 1)));
}

}  // namespace tarvel
