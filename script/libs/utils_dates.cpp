// Date and time functions of the utility library; the calendar and the
// formats are the runtime's, with the regional settings.
#include "rtl/date_time.h"
#include "script/libs/utils_funcs.h"

namespace tarvel {

// The clock is read at each evaluation, so two calls in one script may give different values.
void TNowFunc::Eval(int, const TArgList&, TValue& result) { result = TValue(Now()); }

void TTimeFunc::Eval(int, const TArgList&, TValue& result) { result = TValue(Time()); }

TValueOp TEncodeDateFunc::ValueOp(int) const {
  return [](const TValueArgs& a, TValue& result) {
    // The arguments are passed on in the order year, month, day.
    result = TValue(EncodeDate(IntegerOf(a[0]), IntegerOf(a[1]), IntegerOf(a[2])));
  };
}

void TEncodeTimeFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(EncodeTime(IntegerArg(args, 0), IntegerArg(args, 1), IntegerArg(args, 2), IntegerArg(args, 3)));
}

TValueOp TIncMonthFunc::ValueOp(int) const {
  // The date comes first and is taken as a floating-point number, the number of months as an
  // integer.
  return [](const TValueArgs& a, TValue& result) { result = TValue(IncMonth(FloatOf(a[0]), IntegerOf(a[1]))); };
}

TValueOp TIsLeapYearFunc::ValueOp(int) const {
  return [](const TValueArgs& a, TValue& result) { result = TValue(IsLeapYear(IntegerOf(a[0]))); };
}

TValueOp TFormatDateTimeFunc::ValueOp(int) const {
  // Here the format text comes first and the date second, the reverse of IncMonth's date-first
  // order.
  return [](const TValueArgs& a, TValue& result) { result = TValue(FormatDateTime(ValueToText(a[0]), FloatOf(a[1]))); };
}

}  // namespace tarvel
