// Date and time functions of the utility library; the calendar and the
// formats are the runtime's, with the regional settings.
#include "rtl/date_time.h"
#include "script/libs/utils_funcs.h"

namespace tarvel {

void TNowFunc::Eval(int, const TArgList&, TValue& result) { result = TValue(Now()); }

void TTimeFunc::Eval(int, const TArgList&, TValue& result) { result = TValue(Time()); }

void TEncodeDateFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(EncodeDate(IntegerArg(args, 0), IntegerArg(args, 1), IntegerArg(args, 2)));
}

void TEncodeTimeFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(EncodeTime(IntegerArg(args, 0), IntegerArg(args, 1), IntegerArg(args, 2), IntegerArg(args, 3)));
}

void TIncMonthFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(IncMonth(FloatArg(args, 0), IntegerArg(args, 1)));
}

void TIsLeapYearFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(IsLeapYear(IntegerArg(args, 0)));
}

void TFormatDateTimeFunc::Eval(int, const TArgList& args, TValue& result) {
  result = TValue(FormatDateTime(TextArg(args, 0), FloatArg(args, 1)));
}

}  // namespace tarvel
