// The two data sets scripts can create, with the functions of their own:
//
//   M := TMemDataSet.Create(Page);
//   AddField(M, 'name', dtString, 40); M.Open;
//   Q := TODBCQuery.Create(Page); Q.Database := 'shop';
//   Q.SQL := 'DELETE FROM items WHERE id = :id'; SetParam(Q, 'id', 7); n := ExecSQL(Q);
#include "db/odbc_query.h"
#include "rtl/data/field_classes.h"
#include "rtl/data/mem_dataset.h"
#include "script/libs/dataset_values.h"
#include "script/libs/wrapper_args.h"

namespace tarvel {

namespace {

// The field type for a TDataType constant.
TFieldType FieldTypeOfDataType(int32_t dataType) {
  switch (dataType) {
    case 1: return ftBoolean;
    case 2: return ftInteger;
    case 3: return ftFloat;
    case 4: return ftWideString;
    case 5: return ftVariant;
    default: throw ERTE("AddField needs the type of the field's values: dtBoolean, dtInteger, dtFloat, dtString or dtObject");
  }
}

void AddField(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  TMemDataSet& ds = ObjectArg<TMemDataSet>(f, args);
  const std::string name = TextArg(args, 1);
  const TFieldType type = FieldTypeOfDataType(IntegerArg(args, 2));
  const int32_t size = args.Count() > 3 ? IntegerArg(args, 3) : 0;
  result = HandleOf(f, ds.AddField(name, type, size));
}

void SetParam(TMethodFunc& f, int, const TArgList& args, TValue&) {
  TODBCQuery& query = ObjectArg<TODBCQuery>(f, args);
  query.SetParam(TextArg(args, 1), FieldDataOf(args.Items(2)->Eval()));
}

void ExecSQL(TMethodFunc& f, int, const TArgList& args, TValue& result) {
  const int64_t rows = ObjectArg<TODBCQuery>(f, args).ExecSQL();
  result = TValue(static_cast<int32_t>(std::min<int64_t>(rows, INT32_MAX)));
}

}  // namespace

void RegisterConcreteDataSets() {
  TObjectBridge& b = TObjectBridge::Instance();
  const TClassRef& mem = TMemDataSet::ClassType();
  const TClassRef& query = TODBCQuery::ClassType();
  b.RegisterClasses({&mem, &query});
  b.RegisterFunction(mem, "AddField", &AddField, {tcObject, tcString, tcInteger}, tcObject);
  b.RegisterFunction(mem, "AddField", &AddField, {tcObject, tcString, tcInteger, tcInteger}, tcObject);
  b.RegisterProcedure(query, "SetParam", &SetParam, {tcObject, tcString, tcAll});
  b.RegisterFunction(query, "ExecSQL", &ExecSQL, {tcObject}, tcInteger);
}

}  // namespace tarvel
