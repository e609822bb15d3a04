// Which field a query makes for a result column, and the column's value
// as that field keeps it:
//
//   character data      TWideStringField (long text: TMemoField)
//   whole numbers       TSmallintField, TIntegerField, TLargeintField by size; a bit: TBooleanField
//   exact decimals      up to 4 decimals: TCurrencyField; whole: by digits; else TFloatField
//   approximate         TFloatField
//   date, time, stamp   TDateField, TTimeField, TDateTimeField
//   binary              TBlobField
//   anything else       TWideStringField holding the driver's text
#pragma once

#include "db/field_value.h"
#include "rtl/data/data_types.h"

namespace tarvel {

TFieldType FieldTypeOfColumn(const TColumnInfo& Column);
// Null stays null.
TFieldData FieldDataOfColumn(TFieldType Type, const TFieldValue& Value);

}  // namespace tarvel
