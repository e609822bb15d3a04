// Script values and field values, both ways: the empty value is null;
// whole numbers beyond the scripts' 32 bits are handed to scripts as
// floats rather than cut short.
#pragma once

#include "rtl/data/data_types.h"
#include "script/engine/value.h"

namespace tarvel {

// Raises ERTE for an array, which no field holds.
TFieldData FieldDataOf(const TValue& Value);
TValue ValueOfFieldData(const TFieldData& Data);

// Registers the concrete data sets with their own functions: TMemDataSet
// with AddField, TODBCQuery with SetParam and ExecSQL.
void RegisterConcreteDataSets();

}  // namespace tarvel
