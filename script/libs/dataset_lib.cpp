/*
 * Gives scripts the methods and properties of data sets and fields. A script call arrives as an
 * argument list with the object's handle first; a small wrapper resolves it to the typed object,
 * forwards the call and turns any outcome into a script value. RegisterClasses ties the wrappers
 * to script names and argument types. Writable properties use one wrapper for reading and writing:
 * a second argument carries the value to assign, and the result is read from the object
 * afterwards.
 */
#include "script/libs/dataset_lib.h"

#include <limits>

#include "rtl/data/data_source.h"
#include "rtl/data/dataset.h"
#include "rtl/data/field_classes.h"
#include "script/libs/dataset_events.h"
#include "script/libs/dataset_values.h"
#include "script/libs/event_bindings.h"
#include "script/libs/wrapper_args.h"

namespace tarvel {

// Chooses the alternative of TFieldData by the kind of the script value. The casts matter:
// ValueOfFieldData probes for exactly int64_t, double, bool and std::string, so a value must be
// stored as one of these to come back with its kind.
TFieldData FieldDataOf(const TValue& Value) {
  switch (Value.Kind()) {
    case TValueKind::Empty: return TFieldData();
    // Widening loses nothing: 7 is stored as a 64-bit 7 and returns to the script as the integer
    // 7.
    case TValueKind::Integer: return static_cast<int64_t>(Value.AsInteger());
    case TValueKind::Float: return Value.AsFloat();
    case TValueKind::Boolean: return Value.AsBoolean();
    case TValueKind::String: return std::string(Value.AsString());
    default: throw ERTE("An array is not a field value");
  }
}

// Probes the alternatives one after another; data holding none of them ends at the last line as
// the empty value, the counterpart of Empty in FieldDataOf.
TValue ValueOfFieldData(const TFieldData& Data) {
  if (auto* i = std::get_if<int64_t>(&Data)) {
    // Both limits are inclusive: 2147483647 stays an integer, while 2147483648 becomes the float
    // 2147483648.0.
    if (*i >= std::numeric_limits<int32_t>::min() && *i <= std::numeric_limits<int32_t>::max())
      return TValue(static_cast<int32_t>(*i));
    // A double holds whole numbers exactly up to 2^53; beyond that the script may see a rounded
    // neighbour.
    return TValue(static_cast<double>(*i));
  }
  if (auto* d = std::get_if<double>(&Data)) return TValue(*d);
  if (auto* b = std::get_if<bool>(&Data)) return TValue(*b);
  if (auto* s = std::get_if<std::string>(&Data)) return TValue(*s);
  return TValue();
}

namespace {

// Names and numbers pair up by position, so dtVoid is 0 and dtObject is 5. FieldTypeOfDataType,
// behind AddField, switches on the numbers 1 to 5, so a renumbering here has to be made there as
// well.
const TEnumType& DataTypeType() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const TEnumType type{
      "TDataType", {"dtVoid", "dtBoolean", "dtInteger", "dtFloat", "dtString", "dtObject"}, {0, 1, 2, 3, 4, 5}};
  return type;
}

// These three resolve the object at index 0 to the class the wrapper needs. The arguments a script
// writes after it therefore start at index 1, which is where the wrappers below begin reading.
TDataSet& DataSet(const TMethodFunc& f, const TArgList& args) { return ObjectArg<TDataSet>(f, args); }
TField& Field(const TMethodFunc& f, const TArgList& args) { return ObjectArg<TField>(f, args); }
TBlobField& Blob(const TMethodFunc& f, const TArgList& args) { return ObjectArg<TBlobField>(f, args); }

// A whole number for a script, which holds 32 bits.
TValue ScriptInteger(int64_t v) {
  // Raises an error where ValueOfFieldData would switch to a float, because AsInteger is
  // registered with the integer type and cannot answer with another one. A field holding
  // 3000000000 can still be read through Value.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    throw ERTE(std::to_string(v) + " is out of the range of a script integer");
  return TValue(static_cast<int32_t>(v));
}

// --- Data sets --------------------------------------------------------------------

void Next(TMethodFunc& f, int, const TArgList& args, TValue&) { DataSet(f, args).Next(); }
void Prior(TMethodFunc& f, int, const TArgList& args, TValue&) { DataSet(f, args).Prior(); }
void Last(TMethodFunc& f, int, const TArgList& args, TValue&) { DataSet(f, args).Last(); }
void First(TMethodFunc& f, int, const TArgList& args, TValue&) { DataSet(f, args).First(); }
void Insert(TMethodFunc& f, int, const TArgList& args, TValue&) { DataSet(f, args).Insert(); }
void Append(TMethodFunc& f, int, const TArgList& args, TValue&) { DataSet(f, args).Append(); }
void Delete(TMethodFunc& f, int, const TArgList& args, TValue&) { DataSet(f, args).Delete(); }
void Edit(TMethodFunc& f, int, const TArgList& args, TValue&) { DataSet(f, args).Edit(); }
void Post(TMethodFunc& f, int, const TArgList& args, TValue&) { DataSet(f, args).Post(); }
void Cancel(TMethodFunc& f, int, const TArgList& args, TValue&) { DataSet(f, args).Cancel(); }
void Eof(TMethodFunc& f, int, const TArgList& args, TValue& result) { result = TValue(DataSet(f, args).Eof()); }
void Bof(TMethodFunc& f, int, const TArgList& args, TValue& result) { result = TValue(DataSet(f, args).Bof()); }

void FieldCount(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  result = TValue(DataSet(f, args).FieldCount());
}

void Fields(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TDataSet& ds = DataSet(f, args);
  // The script receives a handle, not the field itself; its next call on the field passes that
  // handle back as the first argument.
  result = HandleOf(f, ds.Fields(IntegerArg(args, 1)));
}

void FieldByName(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TDataSet& ds = DataSet(f, args);
  result = HandleOf(f, ds.FieldByName(TextArg(args, 1)));
}

void FindField(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TDataSet& ds = DataSet(f, args);
  result = HandleOf(f, ds.FindField(TextArg(args, 1)));
}

void RecordCount(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  result = TValue(DataSet(f, args).RecordCount());
}

// One key value goes as it is; any other count as a list of values.
template <TLocateOptions Options>
void Locate(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  // The options are a template argument, so the four script names registered for this body differ
  // only in the constant compiled in, and each instance has the plain function signature that
  // registration takes.
  TDataSet& ds = DataSet(f, args);
  const std::string keyFields = TextArg(args, 1);
  std::vector<TFieldData> values;
  // Key values begin at index 2, after the set and the field names. Locate(Q, 'kind', 'tool') has
  // three arguments and yields one value; a fourth argument would add a second. The vector is
  // passed on even when it holds a single value.
  for (int i = 2; i < args.Count(); ++i) values.push_back(FieldDataOf(args.Items(i)->Eval()));
  result = TValue(ds.Locate(keyFields, values, Options));
}

void FindFirst(TMethodFunc& f, int, const TArgList& args, TValue& result) { result = TValue(DataSet(f, args).FindFirst()); }
void FindNext(TMethodFunc& f, int, const TArgList& args, TValue& result) { result = TValue(DataSet(f, args).FindNext()); }
void FindPrior(TMethodFunc& f, int, const TArgList& args, TValue& result) { result = TValue(DataSet(f, args).FindPrior()); }
void FindLast(TMethodFunc& f, int, const TArgList& args, TValue& result) { result = TValue(DataSet(f, args).FindLast()); }
void Open(TMethodFunc& f, int, const TArgList& args, TValue&) { DataSet(f, args).Open(); }
void Close(TMethodFunc& f, int, const TArgList& args, TValue&) { DataSet(f, args).Close(); }
void Refresh(TMethodFunc& f, int, const TArgList& args, TValue&) { DataSet(f, args).Refresh(); }
void EnableControls(TMethodFunc& f, int, const TArgList& args, TValue&) { DataSet(f, args).EnableControls(); }
void DisableControls(TMethodFunc& f, int, const TArgList& args, TValue&) { DataSet(f, args).DisableControls(); }

void RecNo(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TDataSet& ds = DataSet(f, args);
  // One argument is a read, two are an assignment. The number is read again after a move, so the
  // script gets the position the set really reports.
  if (args.Count() > 1) ds.SetRecNo(IntegerArg(args, 1));
  result = TValue(ds.RecNo());
}

// --- Fields -------------------------------------------------------------------------

void Clear(TMethodFunc& f, int, const TArgList& args, TValue&) { Field(f, args).Clear(); }
void IsNull(TMethodFunc& f, int, const TArgList& args, TValue& result) { result = TValue(Field(f, args).IsNull()); }

void IsIndexField(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  result = TValue(Field(f, args).IsIndexField());
}

void SaveToFile(TMethodFunc& f, int, const TArgList& args, TValue&) { Blob(f, args).SaveToFile(TextArg(args, 1)); }
void LoadFromFile(TMethodFunc& f, int, const TArgList& args, TValue&) { Blob(f, args).LoadFromFile(TextArg(args, 1)); }
void BlobSize(TMethodFunc& f, int, const TArgList& args, TValue& result) { result = TValue(Blob(f, args).BlobSize()); }

// A written type is ignored: the type follows the field's class.
void DataType(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  // The written value is not even evaluated here, so an assignment leaves the field as it is and
  // simply returns its type.
  result = TValue(static_cast<int32_t>(Field(f, args).DataType()));
}

void DataSetOfField(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TField& field = Field(f, args);
  if (args.Count() > 1) {
    // The assigned value is a handle, so it has to be resolved to an object before its class can
    // be checked.
    TObject* object = TObjectBridge::Instance().ObjectArgument(args.Items(1)->Eval());
    // The check comes before SetDataSet, so an object of another class raises an error and the
    // field keeps the set it had.
    auto* ds = dynamic_cast<TDataSet*>(object);
    if (!ds) throw ERTE("No se puede asingar " + object->ClassName() + " a TDataSet");
    field.SetDataSet(ds);
  }
  result = HandleOf(f, field.DataSet());
}

void AsBoolean(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TField& field = Field(f, args);
  // Here and in the other As wrappers the result is read from the field after the write, so it
  // shows what the field made of the value rather than what the script passed.
  if (args.Count() > 1) field.SetAsBoolean(BooleanArg(args, 1));
  result = TValue(field.AsBoolean());
}

void AsDateTime(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TField& field = Field(f, args);
  // A date and time travels as a plain floating-point number in both directions, which is why the
  // property is registered with the float type.
  if (args.Count() > 1) field.SetAsDateTime(ValueToFloat(args.Items(1)->Eval()));
  result = TValue(field.AsDateTime());
}

void AsFloat(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TField& field = Field(f, args);
  if (args.Count() > 1) field.SetAsFloat(ValueToFloat(args.Items(1)->Eval()));
  result = TValue(field.AsFloat());
}

void AsInteger(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TField& field = Field(f, args);
  if (args.Count() > 1) field.SetAsInteger(IntegerArg(args, 1));
  // A write takes a 32-bit number, but the field answers with 64 bits, so reading can raise an
  // error for a stored value no script could have assigned through this property.
  result = ScriptInteger(field.AsInteger());
}

void AsString(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TField& field = Field(f, args);
  if (args.Count() > 1) field.SetAsString(TextArg(args, 1));
  result = TValue(field.AsString());
}

void Value(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TField& field = Field(f, args);
  // Assigning the empty value stores null, and an array raises an error before the field is
  // touched.
  if (args.Count() > 1) field.SetValue(FieldDataOf(args.Items(1)->Eval()));
  // The kind of the result follows the stored data, so the same property may give an integer for
  // one record and a float or the empty value for another.
  result = ValueOfFieldData(field.Value());
}

void Modified(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TBlobField& blob = Blob(f, args);
  // Modified is a plain member of the blob field, so assigning it only changes the flag.
  if (args.Count() > 1) blob.Modified = BooleanArg(args, 1);
  result = TValue(blob.Modified);
}

}  // namespace

void TwsDataSetLib::RegisterClasses() {
  TClassWrapper::RegisterClasses();
  TObjectBridge& b = TObjectBridge::Instance();
  // The strings are the lookup keys EventAccessor uses: it takes the TypeName of the event's
  // property and asks the bridge for the handler. A name that differs from the property's type
  // would keep the script code from being attached to the event.
  b.RegisterEventType("TFieldNotifyEvent", &NotifyEventHandler);
  b.RegisterEventType("TFieldGetTextEvent", &FieldGetTextEventHandler);
  b.RegisterEventType("TFieldSetTextEvent", &FieldSetTextEventHandler);
  b.RegisterEventType("TDataSetNotifyEvent", &DataSetNotifyEventHandler);
  b.RegisterEventType("TFilterRecordEvent", &FilterRecordEventHandler);
  b.RegisterEventType("TDataChangeEvent", &DataChangeEventHandler);
  b.RegisterClasses({&TDataSet::ClassType(), &TDataSource::ClassType(), &TWideStringField::ClassType(),
                     &TAutoIncField::ClassType(), &TSmallintField::ClassType(), &TLargeintField::ClassType(),
                     &TWordField::ClassType(), &TCurrencyField::ClassType(), &TBooleanField::ClassType(),
                     &TDateTimeField::ClassType(), &TDateField::ClassType(), &TTimeField::ClassType(),
                     &TVariantField::ClassType(), &TMemoField::ClassType(), &TGraphicField::ClassType()});
  // Functions common to the sets or fields are registered on the base classes, and those for blobs
  // on TBlobField. The class given here has to agree with the one the wrapper resolves its object
  // to.
  const TClassRef& ds = TDataSet::ClassType();
  const TClassRef& field = TField::ClassType();
  const TClassRef& blob = TBlobField::ClassType();
  // The last parameter is open, which lets the number of key values vary as the loop in Locate
  // expects. It takes every type except tcVoid.
  const TTypes keyValues{tcObject, tcString, tcOpen | (tcAll & ~tcVoid)};
  b.RegisterProcedure(ds, "Next", &Next, {tcObject});
  b.RegisterProcedure(ds, "Prior", &Prior, {tcObject});
  b.RegisterProcedure(ds, "Last", &Last, {tcObject});
  b.RegisterProcedure(ds, "First", &First, {tcObject});
  b.RegisterProcedure(ds, "Insert", &Insert, {tcObject});
  b.RegisterProcedure(ds, "Append", &Append, {tcObject});
  b.RegisterProcedure(ds, "Delete", &Delete, {tcObject});
  b.RegisterProcedure(ds, "Edit", &Edit, {tcObject});
  b.RegisterProcedure(ds, "Post", &Post, {tcObject});
  b.RegisterProcedure(ds, "Cancel", &Cancel, {tcObject});
  // The last argument marks the property read-only. The wrappers registered with true here never
  // look at a second argument.
  b.RegisterProperty(ds, "EOF", &Eof, tcBoolean, true);
  b.RegisterProperty(ds, "BOF", &Bof, tcBoolean, true);
  b.RegisterProperty(ds, "FieldCount", &FieldCount, tcInteger, true);
  b.RegisterFunction(ds, "Fields", &Fields, {tcObject, tcInteger}, tcObject);
  b.RegisterFunction(ds, "FieldByName", &FieldByName, {tcObject, tcString}, tcObject);
  b.RegisterFunction(ds, "FindField", &FindField, {tcObject, tcString}, tcObject);
  b.RegisterProperty(ds, "RecordCount", &RecordCount, tcInteger, true);
  // The plain name ignores case; Case in a name drops that option and Partial adds matching on
  // part of the key, so LocateCasePartial passes loPartialKey alone.
  b.RegisterFunction(ds, "Locate", &Locate<loCaseInsensitive>, keyValues, tcBoolean);
  b.RegisterFunction(ds, "LocateCase", &Locate<0>, keyValues, tcBoolean);
  b.RegisterFunction(ds, "LocatePartial", &Locate<loCaseInsensitive | loPartialKey>, keyValues, tcBoolean);
  b.RegisterFunction(ds, "LocateCasePartial", &Locate<loPartialKey>, keyValues, tcBoolean);
  b.RegisterFunction(ds, "FindFirst", &FindFirst, {tcObject}, tcBoolean);
  b.RegisterFunction(ds, "FindNext", &FindNext, {tcObject}, tcBoolean);
  b.RegisterFunction(ds, "FindPrior", &FindPrior, {tcObject}, tcBoolean);
  b.RegisterFunction(ds, "FindLast", &FindLast, {tcObject}, tcBoolean);
  b.RegisterProcedure(ds, "Open", &Open, {tcObject});
  b.RegisterProcedure(ds, "Close", &Close, {tcObject});
  b.RegisterProcedure(ds, "Refresh", &Refresh, {tcObject});
  b.RegisterProcedure(ds, "EnableControls", &EnableControls, {tcObject});
  b.RegisterProcedure(ds, "DisableControls", &DisableControls, {tcObject});
  b.RegisterProperty(ds, "RecNo", &RecNo, tcInteger, false);
  b.RegisterProcedure(field, "Clear", &Clear, {tcObject});
  b.RegisterFunction(field, "IsNull", &IsNull, {tcObject}, tcBoolean);
  b.RegisterFunction(field, "IsIndexField", &IsIndexField, {tcObject}, tcBoolean);
  b.RegisterProcedure(blob, "SaveToFile", &SaveToFile, {tcObject, tcString});
  b.RegisterProcedure(blob, "LoadFromFile", &LoadFromFile, {tcObject, tcString});
  b.RegisterProperty(blob, "BlobSize", &BlobSize, tcInteger, true);
  // Registered as writable although the wrapper ignores the value, so scripts that assign a type
  // are accepted.
  b.RegisterProperty(field, "DataType", &DataType, tcInteger, false);
  b.RegisterEnumType(DataTypeType());
  b.RegisterProperty(field, "DataSet", &DataSetOfField, tcObject, false);
  b.RegisterProperty(field, "AsBoolean", &AsBoolean, tcBoolean, false);
  b.RegisterProperty(field, "AsDateTime", &AsDateTime, tcFloat, false);
  b.RegisterProperty(field, "AsFloat", &AsFloat, tcFloat, false);
  b.RegisterProperty(field, "AsInteger", &AsInteger, tcInteger, false);
  b.RegisterProperty(field, "AsString", &AsString, tcString, false);
  // Registered with every type, since the kind of value depends on the field's data at the time of
  // the call.
  b.RegisterProperty(field, "Value", &Value, tcAll, false);
  b.RegisterProperty(blob, "Modified", &Modified, tcBoolean, false);
  RegisterConcreteDataSets();
}

}  // namespace tarvel
