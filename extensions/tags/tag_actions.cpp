/*
 * Supplies the function behind each tag name. FindTag looks the name up in TagNames, and the
 * entry's Action is then called with a TTagCall and returns the replacement text. Actions share
 * state only through the call's Variables: NEWVAR and SET add to it, and GETVAR looks names up in
 * it. The numeric tags are all instances of one template, Arithmetic.
 */
#include "extensions/tags/tag_actions.h"

#include "extensions/tags/include_file.h"
#include "extensions/tags/tag_arithmetic.h"
#include "rtl/date_time.h"
#include "rtl/number_format.h"
#include "rtl/text.h"

namespace tarvel {

namespace {

const char* const kEnglishDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};

// DayOfWeek counts from 1 for Sunday, so a Wednesday is 4 and reads slot 3. A day name left empty
// in the format settings falls back to the English one.
std::string DayName(TDateTime Value) {
  int day = DayOfWeek(Value) - 1;
  const std::string& name = FormatSettings().LongDayNames[day];
  return name.empty() ? kEnglishDayNames[day] : name;
}

std::string DateTag(TTagCall&) { return DateToStr(Date()); }
std::string TimeTag(TTagCall&) { return TimeToStr(Time()); }

std::string NowTag(TTagCall&) {
  // The clock is read once for both parts; separate reads around midnight could join the old date
  // to the new time.
  TDateTime now = Now();
  int hour, min, sec, msec;
  DecodeTime(now, hour, min, sec, msec);
  // In the first second after midnight the time is left out.
  if (hour == 0 && min == 0 && sec == 0) return DateToStr(now);
  return DateToStr(now) + " " + TimeToStr(now);
}

// Param gives empty text for an absent DATE as well as an empty one, so both mean today.
std::string DayTag(TTagCall& Call) {
  std::string date = Call.Param("DATE");
  return DayName(date.empty() ? Date() : StrToDate(date));
}

std::string IfTag(TTagCall&) { return {}; }

// Both parts are required: NAME=a without a VALUE stores nothing, so this tag cannot set a
// variable to empty text.
std::string NewVarTag(TTagCall& Call) {
  std::string name = Call.Param("NAME"), value = Call.Param("VALUE");
  if (!name.empty() && !value.empty()) Call.Variables.Add(name + "=" + value);
  return {};
}

std::string GetVarTag(TTagCall& Call) {
  std::string name = Call.Param("NAME");
  return name.empty() ? std::string() : Call.Variables.Lookup(name);
}

std::string IncludeTag(TTagCall& Call) {
  std::string name = Call.Param("NAME");
  return name.empty() ? std::string() : IncludeFileText(name);
}

// Every field is added as it stands, so the parameters "a=1 b=2" add two entries.
std::string SetTag(TTagCall& Call) {
  for (int i = 0; i < Call.TagParams.Count(); ++i) Call.Variables.Add(Call.TagParams[i]);
  return {};
}

// F is a template argument rather than a captured value, so each instance is a plain function that
// fits the TTagAction pointer. Because VALUE is read as a whole number, "2.5" counts as 0 and COS
// answers 1.
template <TTagFunction F>
std::string Arithmetic(TTagCall& Call) {
  return FloatToStr(F(ReadWholeNumber(Call.Param("VALUE"))));
}

std::string UpperCaseTag(TTagCall& Call) { return UpperCase(Call.Param("VALUE")); }
std::string LowerCaseTag(TTagCall& Call) { return LowerCase(Call.Param("VALUE")); }

}  // namespace

using namespace tag_math;

namespace {
// The lookup ignores case and stops at the first match, so a second row with the same name in
// other case would never be reached. kTagCount must change with the number of rows.
constexpr TTagEntry kTagTable[] = {
    {"DATE", DateTag},
    {"TIME", TimeTag},
    {"NOW", NowTag},
    {"DAY", DayTag},
    {"IF", IfTag},
    {"NEWVAR", NewVarTag},
    {"GETVAR", GetVarTag},
    {"INCLUDE", IncludeTag},
    {"SET", SetTag},
    {"SIN", Arithmetic<Sin>},
    {"COS", Arithmetic<Cos>},
    {"TAN", Arithmetic<Tan>},
    {"SQR", Arithmetic<Sqr>},
    {"SQRT", Arithmetic<Sqrt>},
    {"ARCCOS", Arithmetic<ArcCos>},
    {"ARCSIN", Arithmetic<ArcSin>},
    {"COTAN", Arithmetic<Cotan>},
    {"DegToRad", Arithmetic<DegToRad>},
    {"RadToDeg", Arithmetic<RadToDeg>},
    {"GradToRad", Arithmetic<GradToRad>},
    {"RadToGrad", Arithmetic<RadToGrad>},
    {"CycleToRad", Arithmetic<CycleToRad>},
    {"RadToCycle", Arithmetic<RadToCycle>},
    {"CosH", Arithmetic<CosH>},
    {"SinH", Arithmetic<SinH>},
    {"TanH", Arithmetic<TanH>},
    {"ArcCosH", Arithmetic<ArcCosH>},
    {"ArcTanH", Arithmetic<ArcTanH>},
    {"LnXP1", Arithmetic<LnXP1>},
    {"Log10", Arithmetic<Log10>},
    {"Log2", Arithmetic<Log2>},
    {"Ceil", Arithmetic<Ceil>},
    {"Floor", Arithmetic<Floor>},
    {"UpperCase", UpperCaseTag},
    {"LowerCase", LowerCaseTag},
};
static_assert(std::size(kTagTable) == kTagCount, "every tag name needs its action");
}  // namespace

const std::array<TTagEntry, kTagCount> TagNames = std::to_array(kTagTable);

// The result points into the static TagNames, so it stays valid and the caller does not free it.
const TTagEntry* FindTag(std::string_view TagString) {
  for (const TTagEntry& entry : TagNames)
    if (entry.Name.size() == TagString.size() && SameText(entry.Name, TagString)) return &entry;
  return nullptr;
}

}  // namespace tarvel
