/*
 * Describes the enumerations that fields publish by pairing value names with ordinals; each
 * description is built on the first call and then shared by later callers.
 */
#include "rtl/data/data_types.h"

namespace tarvel {

const TEnumType& AlignmentType() {
  static const TEnumType type{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}, {0, 1, 2}};
  return type;
}

const TEnumType& AutoRefreshFlagType() {
  static const TEnumType type{"TAutoRefreshFlag", {"arNone", "arAutoInc", "arDefault"}, {0, 1, 2}};
  return type;
}

const TEnumType& FieldKindType() {
  static const TEnumType type{
      "TFieldKind", {"fkData", "fkCalculated", "fkLookup", "fkInternalCalc", "fkAggregate"}, {0, 1, 2, 3, 4}};
  return type;
}

const TEnumType& ProviderFlagsType() {
  static const TEnumType element{"TProviderFlag", {"pfInUpdate", "pfInWhere", "pfInKey", "pfHidden"}, {0, 1, 2, 3}};
  // The set type takes its names and ordinals from its element type and points to it, so the
  // element must be static as well.
  static const TEnumType type{"TProviderFlags", element.Names, element.Ordinals, &element};
  return type;
}

const TEnumType& BlobTypeType() {
  // The ordinals are TFieldType codes, not list positions: ftMemo is second here but has the value
  // 16.
  static const TEnumType type{
      "TBlobType",
      {"ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor",
       "ftFixedChar", "ftWideString", "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob",
       "ftOraClob"},
      {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}};
  return type;
}

}  // namespace tarvel
