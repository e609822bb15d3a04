// String functions of the utility library.
#include "rtl/text.h"
#include "script/libs/text_edit.h"
#include "script/libs/utils_funcs.h"

namespace tarvel {

namespace {

// The text of a VAR STRING argument, which arrives unevaluated.
std::string VarText(const TArgList& args, int i) { return ValueToText(args.Items(i)->Eval()); }

// A text made from the argument's text.
template <std::string (*Change)(std::string_view)>
void TextOp(const TValueArgs& a, TValue& result) {
  std::string room;
  result = TValue(Change(ValueTextView(a[0], room)));
}

// The order of the two arguments' texts.
template <int32_t (*Compare)(std::string_view, std::string_view)>
void CompareOp(const TValueArgs& a, TValue& result) {
  std::string room0, room1;
  result = TValue(Compare(ValueTextView(a[0], room0), ValueTextView(a[1], room1)));
}

// The result of a replacement in value (whose text is text): the new
// text, or the value itself when nothing was replaced.
void Replaced(const TValue& value, std::string_view text, std::optional<std::string> changed, TValue& result) {
  if (changed) {
    result = TValue(std::move(*changed));
  } else {
    result = value.Kind() == TValueKind::String ? value : TValue(std::string(text));
  }
}

}  // namespace

void TInsertFunc::Eval(int, const TArgList& args, TValue& result) {
  args.Items(1)->Assign(TValue(InsertText(TextArg(args, 0), VarText(args, 1), IntegerArg(args, 2))));
}

void TDeleteFunc::Eval(int, const TArgList& args, TValue& result) {
  args.Items(0)->Assign(TValue(DeleteText(VarText(args, 0), IntegerArg(args, 1), IntegerArg(args, 2))));
}

TValueOp TCopyFunc::ValueOp(int) const {
  return [](const TValueArgs& a, TValue& result) {
    result = TValue(CopyText(ValueToText(a[0]), IntegerOf(a[1]), IntegerOf(a[2])));
  };
}

TValueOp TPosFunc::ValueOp(int) const {
  return [](const TValueArgs& a, TValue& result) {
    std::string room0, room1;
    result = TValue(PosText(ValueTextView(a[0], room0), ValueTextView(a[1], room1)));
  };
}

void TSetLengthfunc::Eval(int, const TArgList& args, TValue& result) {
  args.Items(0)->Assign(TValue(ResizeText(VarText(args, 0), IntegerArg(args, 1))));
}

// Pattern 0 has no mode: the first occurrence, case-sensitive.
// Pages run this over every value they show, so the texts are read in
// place rather than copied, and a text with nothing to replace (the
// common case when escaping) is handed back as it is.
TValueOp TStringReplaceFunc::ValueOp(int pattern) const {
  if (pattern == 0)
    return [](const TValueArgs& a, TValue& result) {
      std::string room0, room1, room2;
      const std::string_view text = ValueTextView(a[0], room0);
      Replaced(a[0], text, ReplaceFirst(text, ValueTextView(a[1], room1), ValueTextView(a[2], room2)), result);
    };
  return [](const TValueArgs& a, TValue& result) {
    std::string room0, room1, room2;
    const std::string_view text = ValueTextView(a[0], room0);
    Replaced(a[0], text,
             ReplaceText(text, ValueTextView(a[1], room1), ValueTextView(a[2], room2), IntegerOf(a[3])), result);
  };
}

TValueOp TUpperCaseFunc::ValueOp(int) const { return TextOp<UpperCase>; }

TValueOp TLowerCaseFunc::ValueOp(int) const { return TextOp<LowerCase>; }

TValueOp TAnsiUpperCaseFunc::ValueOp(int) const { return TextOp<AnsiUpperCase>; }

TValueOp TAnsiLowerCaseFunc::ValueOp(int) const { return TextOp<AnsiLowerCase>; }

TValueOp TCompareStrFunc::ValueOp(int) const { return CompareOp<CompareBytes>; }

TValueOp TAnsiCompareStrFunc::ValueOp(int) const { return CompareOp<AnsiCompareStr>; }

TValueOp TCompareTextFunc::ValueOp(int) const { return CompareOp<CompareBytesText>; }

TValueOp TAnsiCompareTextFunc::ValueOp(int) const { return CompareOp<AnsiCompareText>; }

}  // namespace tarvel
