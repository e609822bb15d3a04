// What data sets, their fields and data sources share: the field type
// codes, the value a field holds, the enumerations that fields publish,
// and the event types that data sets, fields and data sources raise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "rtl/class_ref.h"
#include "rtl/component.h"

namespace tarvel {

class TDataSet;
class TField;

// The type code of a field ("DataType"); the codes are fixed, scripts
// compare them as numbers.
enum TFieldType : int32_t {
  ftUnknown = 0, ftString = 1, ftSmallint = 2, ftInteger = 3, ftWord = 4, ftBoolean = 5, ftFloat = 6,
  ftCurrency = 7, ftBCD = 8, ftDate = 9, ftTime = 10, ftDateTime = 11, ftBytes = 12, ftVarBytes = 13,
  ftAutoInc = 14, ftBlob = 15, ftMemo = 16, ftGraphic = 17, ftFmtMemo = 18, ftParadoxOle = 19,
  ftDBaseOle = 20, ftTypedBinary = 21, ftCursor = 22, ftFixedChar = 23, ftWideString = 24,
  ftLargeint = 25, ftADT = 26, ftArray = 27, ftReference = 28, ftDataSet = 29, ftOraBlob = 30,
  ftOraClob = 31, ftVariant = 32, ftInterface = 33, ftIDispatch = 34, ftGuid = 35,
};

// A field's value in one record: null, or the form its type keeps
// (text and bytes as a string, whole numbers as int64_t, floats, dates and
// times as double, Booleans as bool).
using TFieldData = std::variant<std::monostate, bool, int64_t, double, std::string>;

inline bool IsNull(const TFieldData& v) { return std::holds_alternative<std::monostate>(v); }

// One record: a value per field, by the field's slot.
using TRecord = std::vector<TFieldData>;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// The options of Locate.
enum TLocateOption : unsigned { loCaseInsensitive = 1u << 0, loPartialKey = 1u << 1 };
using TLocateOptions = unsigned;

// Field properties held as ordinals of these types.
enum TAlignment : int32_t { taLeftJustify, taRightJustify, taCenter };
enum TAutoRefreshFlag : int32_t { arNone, arAutoInc, arDefault };
enum TFieldKindOrdinal : int32_t { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
enum TProviderFlag : int32_t { pfInUpdate, pfInWhere, pfInKey, pfHidden };

const TEnumType& AlignmentType();
const TEnumType& AutoRefreshFlagType();
const TEnumType& FieldKindType();
const TEnumType& ProviderFlagsType();  // a set of TProviderFlag
const TEnumType& BlobTypeType();       // ftBlob to ftOraClob

// Event types. A field's notify events are plain notify events, so the
// base set's notify handler serves them.
using TFieldNotifyEvent = TNotifyEvent;
using TFieldGetTextEvent = std::function<void(TField* Sender, std::string& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const std::string& Text)>;
using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;
using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;

}  // namespace tarvel
