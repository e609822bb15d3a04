/*
 * Converts values between what callers hand over and what a field's type keeps, and ties a field
 * to its data set. A write goes from SetValue through Converted, which picks ConvertedText or
 * ConvertedNumber by the kind of value given, and only then to the data set's StoreFieldData. A
 * read goes through Value, which fetches the current record's data by Slot, to the typed views.
 * The field holds no value of its own, so it reads as null until it has a data set and a slot. Its
 * name, size and data set can change only while the data sets concerned are closed.
 */
#include "rtl/data/field.h"

#include <cmath>

#include "rtl/data/dataset.h"
#include "rtl/date_time.h"
#include "rtl/exception.h"
#include "rtl/number_format.h"
#include "rtl/text.h"

namespace tarvel {

namespace {

// How a field's type keeps its value.
enum class TStorage { Text, Integer, Float, Boolean, DateTime, Bytes, Variant };

// Converted and its helpers branch on this grouping, so a new type code has to be placed here
// first. A code that is not listed counts as Variant, and Converted then keeps its values exactly
// as given.
TStorage StorageOf(TFieldType type) {
  switch (type) {
    case ftString: case ftWideString: case ftFixedChar: case ftMemo: case ftFmtMemo: case ftGuid: case ftOraClob:
      return TStorage::Text;
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
      return TStorage::Integer;
    case ftFloat: case ftCurrency: case ftBCD:
      return TStorage::Float;
    case ftBoolean:
      return TStorage::Boolean;
    case ftDate: case ftTime: case ftDateTime:
      return TStorage::DateTime;
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob:
      return TStorage::Bytes;
    default:
      return TStorage::Variant;
  }
}

// Value returns a reference, so the null it gives for a detached field needs an object that
// outlives the call.
const TFieldData kNull;

// The two halves of "True;False".
std::string BooleanText(const std::string& texts, bool value) {
  // "Yes;No" has its semicolon at 3, giving "Yes" for true and "No" for false. Without a semicolon
  // the whole text stands for true and false becomes empty. Only the first semicolon divides, so
  // "A;B;C" gives "B;C" for false.
  const size_t semi = texts.find(';');
  if (semi == std::string::npos) return value ? texts : std::string();
  return value ? texts.substr(0, semi) : texts.substr(semi + 1);
}

}  // namespace

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

TField::TField(TComponent* AOwner, TFieldType Type, int32_t Size) : TComponent(AOwner), FDataType(Type), FSize(Size) {}

// Makes both data sets forget this field before its memory goes. SetDataSet(nullptr) would not do
// here: its CheckInactive raises on an open data set, and an exception that leaves a destructor
// ends the program.
TField::~TField() {
  if (FLookupDataSet) FLookupDataSet->RemoveFreeNotification(this);
  if (FDataSet) FDataSet->RemoveField(this);
}

// The data set finds its fields by this name, so it stays fixed while the data set is open;
// CheckInactive raises before anything has changed.
void TField::SetFieldName(const std::string& Value) {
  if (FDataSet) FDataSet->CheckInactive();
  FFieldName = Value;
}

void TField::SetSize(int32_t Value) {
  if (FDataSet) FDataSet->CheckInactive();
  FSize = Value;
}

// Makes its own checks before the first change, so a refusal leaves the field where it was. The
// new data set is searched for FFieldName, so the name has to be set before attaching.
void TField::SetDataSet(TDataSet* Value) {
  // Without this return, attaching again to the same data set would find the field itself and
  // report a duplicate name.
  if (Value == FDataSet) return;
  if (FDataSet) FDataSet->CheckInactive();
  if (Value) {
    Value->CheckInactive();
    if (Value->FindField(FFieldName))
      throw EDatabaseError(Value->ErrorText("Duplicate field name '" + FFieldName + "'"));
  }
  if (FDataSet) FDataSet->RemoveField(this);
  // Cleared before AddField so that, if AddField raises, the field is left detached and does not
  // point at a data set it has already left.
  FDataSet = nullptr;
  if (Value) Value->AddField(this);
  FDataSet = Value;
}

int32_t TField::Index() const { return FDataSet ? FDataSet->IndexOfField(this) : -1; }

void TField::SetIndex(int32_t Value) {
  if (FDataSet) FDataSet->MoveField(this, Value);
}

// The old data set stops reporting its destruction to this field and the new one starts;
// Notification relies on that report to clear FLookupDataSet before it dangles.
void TField::SetLookupDataSet(TDataSet* Value) {
  if (FLookupDataSet) FLookupDataSet->RemoveFreeNotification(this);
  FLookupDataSet = Value;
  if (Value) Value->FreeNotification(this);
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FLookupDataSet) FLookupDataSet = nullptr;
}

// --- Values ------------------------------------------------------------------------

const TFieldData& TField::Value() const { return FDataSet && Slot >= 0 ? FDataSet->CurrentData(Slot) : kNull; }

bool TField::IsNull() const { return tarvel::IsNull(Value()); }

// Conversion finishes before StoreFieldData is called, so a value that does not convert raises
// with the record untouched and OnValidate not run.
void TField::SetValue(const TFieldData& Value) {
  if (!FDataSet) throw EDatabaseError("Field '" + FFieldName + "' has no dataset");
  FDataSet->StoreFieldData(*this, Converted(Value));
}

void TField::SetAsDateTime(double Value) { SetValue(Value); }

void TField::CannotAccess(const char* TypeName) const {
  throw EDatabaseError("Cannot access field '" + FFieldName + "' as type " + TypeName);
}

// The message depends on InRange filling min and max when it refuses as well as when it accepts.
int64_t TField::CheckedWhole(int64_t Value) const {
  int64_t min = 0, max = 0;
  if (!InRange(Value, min, max))
    throw EDatabaseError(IntToStr(Value) + " is not a valid value for field '" + FFieldName +
                         "'. The allowed range is " + IntToStr(min) + " to " + IntToStr(max));
  return Value;
}

// Whole says that Value began as an integer or a Boolean, so a text field receives 5 as "5" by way
// of IntToStr and not FloatToStr.
TFieldData TField::ConvertedNumber(double Value, bool Whole) const {
  switch (StorageOf(FDataType)) {
    case TStorage::Integer: {
      // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5
      // becomes 4.
      const double rounded = std::nearbyint(Value);
      // Written as a negation so that NaN, for which both comparisons are false, is refused too.
      // The bound stays just inside the int64_t range, about 9.22e18, because casting a double
      // beyond that range is undefined.
      if (!(rounded >= -9.2e18 && rounded <= 9.2e18)) CannotAccess("Float");
      return CheckedWhole(static_cast<int64_t>(rounded));
    }
    case TStorage::Float: return Value;
    case TStorage::Boolean: return Value != 0;
    case TStorage::DateTime:
      // The whole part counts days and the fraction is the time of day: 45000.75 is kept as 45000
      // in a date field and as 0.75 in a time field. The fabs below turns the fraction of -1.25
      // into 0.25.
      if (FDataType == ftDate) return std::trunc(Value);
      if (FDataType == ftTime) return std::fabs(Value - std::trunc(Value));
      return Value;
    case TStorage::Variant: return Whole ? TFieldData(static_cast<int64_t>(Value)) : TFieldData(Value);
    default: return TextOf(Whole ? TFieldData(static_cast<int64_t>(Value)) : TFieldData(Value));
  }
}

TFieldData TField::ConvertedText(const std::string& Text) const {
  switch (StorageOf(FDataType)) {
    case TStorage::Integer: {
      int64_t v = 0;
      if (!TryStrToInt64(Trim(Text), v)) throw EDatabaseError("'" + Text + "' is not a valid integer value");
      // Text meets the same limits as numbers do, so "300" is refused wherever 300 would be.
      return CheckedWhole(v);
    }
    case TStorage::Float: {
      long double v = 0;
      if (!TryStrToFloat(Text, v)) throw EDatabaseError("'" + Text + "' is not a valid floating point value");
      return static_cast<double>(v);
    }
    case TStorage::Boolean: {
      const std::string texts = BooleanTexts();
      // The words accepted are the field's own, in either case: when BooleanTexts gives "Yes;No",
      // "yes" is true and "True" raises.
      if (SameText(Text, BooleanText(texts, true))) return true;
      if (SameText(Text, BooleanText(texts, false))) return false;
      throw EDatabaseError("'" + Text + "' is not a valid boolean value for field '" + FFieldName + "'");
    }
    case TStorage::DateTime: {
      TDateTime v = 0;
      const bool ok = FDataType == ftDate   ? TryStrToDate(Text, v)
                      : FDataType == ftTime ? TryStrToTime(Text, v)
                                            : TryStrToDateTime(Text, v);
      if (!ok) throw EDatabaseError("'" + Text + "' is not a valid date and time");
      return v;
    }
    default: return Text;
  }
}

// Null passes through for every type, which is what lets Clear empty a field of any kind.
TFieldData TField::Converted(const TFieldData& Value) const {
  if (tarvel::IsNull(Value) || StorageOf(FDataType) == TStorage::Variant) return Value;
  if (auto* s = std::get_if<std::string>(&Value)) return ConvertedText(*s);
  if (auto* i = std::get_if<int64_t>(&Value)) {
    if (StorageOf(FDataType) != TStorage::Integer) return ConvertedNumber(static_cast<double>(*i), true);
    return CheckedWhole(*i);  // whole, so beyond a double's 53 bits too
  }
  if (auto* d = std::get_if<double>(&Value)) return ConvertedNumber(*d, false);
  // Null, string, int64_t and double are dealt with above, which leaves bool. An alternative added
  // to TFieldData would make std::get throw here until it has a branch of its own.
  const bool b = std::get<bool>(Value);
  switch (StorageOf(FDataType)) {
    case TStorage::Boolean: return b;
    case TStorage::Integer: case TStorage::Float: return ConvertedNumber(b ? 1 : 0, true);
    // CannotAccess does not return, so control cannot run on into the default case.
    case TStorage::DateTime: CannotAccess("Boolean");
    default: return BooleanText(BooleanTexts(), b);
  }
}

// A double is written by field type: as a date, a time, both, or a plain number. Null ends at the
// last line as an empty string, so text alone cannot tell null from empty.
std::string TField::TextOf(const TFieldData& Value) const {
  if (auto* s = std::get_if<std::string>(&Value)) return *s;
  if (auto* i = std::get_if<int64_t>(&Value)) return IntToStr(*i);
  if (auto* b = std::get_if<bool>(&Value)) return BooleanText(BooleanTexts(), *b);
  if (auto* d = std::get_if<double>(&Value)) {
    switch (FDataType) {
      case ftDate: return DateToStr(*d);
      case ftTime: return TimeToStr(*d);
      case ftDateTime: return DateTimeToStr(*d);
      default: return FloatToStr(*d);
    }
  }
  return std::string();
}

// --- Typed views -------------------------------------------------------------------

std::string TField::AsString() const { return TextOf(Value()); }

// Null reads as 0, so callers who care about the difference ask IsNull first. Floats round as in
// ConvertedNumber; Booleans and date or time values raise.
int64_t TField::AsInteger() const {
  const TFieldData& v = Value();
  if (tarvel::IsNull(v)) return 0;
  if (auto* i = std::get_if<int64_t>(&v)) return *i;
  if (auto* s = std::get_if<std::string>(&v)) {
    int64_t n = 0;
    if (!TryStrToInt64(Trim(*s), n)) throw EDatabaseError("'" + *s + "' is not a valid integer value");
    return n;
  }
  if (auto* d = std::get_if<double>(&v); d && StorageOf(FDataType) != TStorage::DateTime) {
    // The negated test refuses NaN along with numbers too large for the cast.
    if (!(std::fabs(*d) < 9.2e18)) CannotAccess("Integer");
    return static_cast<int64_t>(std::nearbyint(*d));
  }
  CannotAccess("Integer");
}

// A date or time comes back as its raw day count, and an integer beyond 53 bits is rounded to the
// nearest double. A Boolean raises.
double TField::AsFloat() const {
  const TFieldData& v = Value();
  if (tarvel::IsNull(v)) return 0;
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (auto* s = std::get_if<std::string>(&v)) {
    long double f = 0;
    if (!TryStrToFloat(*s, f)) throw EDatabaseError("'" + *s + "' is not a valid floating point value");
    return static_cast<double>(f);
  }
  CannotAccess("Float");
}

// Numbers are taken as day counts without any check of the field's type. Text is parsed as a full
// date and time.
double TField::AsDateTime() const {
  const TFieldData& v = Value();
  if (tarvel::IsNull(v)) return 0;
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (auto* s = std::get_if<std::string>(&v)) {
    TDateTime t = 0;
    if (!TryStrToDateTime(*s, t)) throw EDatabaseError("'" + *s + "' is not a valid date and time");
    return t;
  }
  CannotAccess("DateTime");
}

// Stored text is compared with the fixed words "True" and "False", not with BooleanTexts. Integers
// count as true when not zero, while a floating-point value raises.
bool TField::AsBoolean() const {
  const TFieldData& v = Value();
  if (tarvel::IsNull(v)) return false;
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int64_t>(&v)) return *i != 0;
  if (auto* s = std::get_if<std::string>(&v)) {
    if (SameText(*s, "True")) return true;
    if (SameText(*s, "False")) return false;
    throw EDatabaseError("'" + *s + "' is not a valid boolean value for field '" + FFieldName + "'");
  }
  CannotAccess("Boolean");
}

std::string TField::DisplayText() const {
  std::string text = AsString();
  if (OnGetText) OnGetText(const_cast<TField*>(this), text, true);
  return text;
}

void TField::SetText(const std::string& Value) {
  // A handler replaces the default entirely: the text is stored only if the handler assigns it to
  // the field.
  if (OnSetText)
    OnSetText(this, Value);
  else
    SetAsString(Value);
}

// Null matches null and nothing else, whatever the options. The options affect stored text only;
// other values are compared for equality.
bool TField::Matches(const TFieldData& Stored, const TFieldData& Key, TLocateOptions Options) const {
  if (tarvel::IsNull(Key) || tarvel::IsNull(Stored)) return tarvel::IsNull(Key) && tarvel::IsNull(Stored);
  const TStorage storage = StorageOf(FDataType);
  if (storage == TStorage::Text || (storage == TStorage::Variant && std::holds_alternative<std::string>(Stored))) {
    const std::string key = TextOf(Key);
    std::string stored = std::get<std::string>(Stored);
    // Cutting the stored text to the key's length makes "Smithson" match the key "Smith". An empty
    // key therefore matches every stored text that is not null.
    if (Options & loPartialKey) stored = stored.substr(0, key.size());
    return (Options & loCaseInsensitive) ? SameText(stored, key) : stored == key;
  }
  // The key takes the field's own form first, so "42" finds 42 in an integer field. A key that
  // does not convert raises; it does not count as a mismatch.
  return Converted(Key) == Stored;
}

// --- Class reference -------------------------------------------------------------

const TClassRef& TField::ClassType() {
  // Built once, on the first call, and kept for the life of the program, because descendants hold
  // its address as their parent. Properties with rules, such as FieldName and Index, go through
  // their setters, so publishing them does not bypass the closed-data-set check; the plain ones
  // are written straight to the member.
  static const TClassRef ref =
      TClassDecl<TField>("TField", &TComponent::ClassType())
          .ComponentConstructor()
          .Enumeration("Alignment", AlignmentType(), [](const TField& f) { return f.Alignment; },
                       [](TField& f, int32_t v) { f.Alignment = v; })
          .Enumeration("AutoGenerateValue", AutoRefreshFlagType(), [](const TField& f) { return f.AutoGenerateValue; },
                       [](TField& f, int32_t v) { f.AutoGenerateValue = v; })
          .String("CustomConstraint", [](const TField& f) { return f.CustomConstraint; },
                  [](TField& f, const std::string& v) { f.CustomConstraint = v; })
          .String("ConstraintErrorMessage", [](const TField& f) { return f.ConstraintErrorMessage; },
                  [](TField& f, const std::string& v) { f.ConstraintErrorMessage = v; })
          .String("DefaultExpression", [](const TField& f) { return f.DefaultExpression; },
                  [](TField& f, const std::string& v) { f.DefaultExpression = v; })
          .String("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel)
          .Integer("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth)
          .Enumeration("FieldKind", FieldKindType(), [](const TField& f) { return f.FieldKind; },
                       [](TField& f, int32_t v) { f.FieldKind = v; })
          .String("FieldName", &TField::FieldName, &TField::SetFieldName)
          .Boolean("HasConstraints", &TField::HasConstraints)
          .Integer("Index", &TField::Index, &TField::SetIndex)
          .String("ImportedConstraint", [](const TField& f) { return f.ImportedConstraint; },
                  [](TField& f, const std::string& v) { f.ImportedConstraint = v; })
          .Object("LookupDataSet", "TDataSet", &TDataSet::ClassType, &TField::LookupDataSet, &TField::SetLookupDataSet)
          .String("LookupKeyFields", [](const TField& f) { return f.LookupKeyFields; },
                  [](TField& f, const std::string& v) { f.LookupKeyFields = v; })
          .String("LookupResultField", [](const TField& f) { return f.LookupResultField; },
                  [](TField& f, const std::string& v) { f.LookupResultField = v; })
          .String("KeyFields", [](const TField& f) { return f.KeyFields; },
                  [](TField& f, const std::string& v) { f.KeyFields = v; })
          .Boolean("LookupCache", [](const TField& f) { return f.LookupCache; },
                   [](TField& f, bool v) { f.LookupCache = v; })
          .String("Origin", [](const TField& f) { return f.Origin; },
                  [](TField& f, const std::string& v) { f.Origin = v; })
          .Set("ProviderFlags", ProviderFlagsType(), [](const TField& f) { return f.ProviderFlags; },
               [](TField& f, int64_t v) { f.ProviderFlags = v; })
          .Boolean("ReadOnly", [](const TField& f) { return f.ReadOnly; }, [](TField& f, bool v) { f.ReadOnly = v; })
          .Boolean("Required", [](const TField& f) { return f.Required; }, [](TField& f, bool v) { f.Required = v; })
          .Boolean("Visible", [](const TField& f) { return f.Visible; }, [](TField& f, bool v) { f.Visible = v; })
          .Event("OnChange", "TFieldNotifyEvent", &TField::OnChange)
          .Event("OnGetText", "TFieldGetTextEvent", &TField::OnGetText)
          .Event("OnSetText", "TFieldSetTextEvent", &TField::OnSetText)
          .Event("OnValidate", "TFieldNotifyEvent", &TField::OnValidate);
  return ref;
}

}  // namespace tarvel
