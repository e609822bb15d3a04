// The field family: one class per kind of column, each fixing its type
// code and adding the properties it publishes. The values themselves are
// kept and converted by TField.
//
//   TField ── TStringField ── TWideStringField
//          ├─ TNumericField ─┬ TIntegerField ─┬ TSmallintField, TWordField, TAutoIncField
//          │                 ├ TLargeintField
//          │                 └ TFloatField ── TCurrencyField
//          ├─ TBooleanField
//          ├─ TDateTimeField ─┬ TDateField, TTimeField
//          ├─ TBlobField ─┬ TMemoField, TGraphicField
//          └─ TVariantField
#pragma once

#include "rtl/data/field.h"

namespace tarvel {

#define TARVEL_FIELD_CLASS(Name)                                         \
  std::string ClassName() const override { return #Name; }              \
  static const TClassRef& ClassType();                                  \
  const TClassRef& ClassInfo() const override { return ClassType(); }

class TStringField : public TField {
public:
  explicit TStringField(TComponent* AOwner) : TField(AOwner, ftString, 20) {}
  std::string EditMask;
  bool FixedChar = false;
  bool Transliterate = true;
  TARVEL_FIELD_CLASS(TStringField)

protected:
  TStringField(TComponent* AOwner, TFieldType Type, int32_t Size) : TField(AOwner, Type, Size) {}
  int32_t DefaultDisplayWidth() const override { return Size(); }
};

class TWideStringField : public TStringField {
public:
  explicit TWideStringField(TComponent* AOwner) : TStringField(AOwner, ftWideString, 20) {}
  TARVEL_FIELD_CLASS(TWideStringField)
};

class TNumericField : public TField {
public:
  std::string DisplayFormat;
  std::string EditFormat;
  TARVEL_FIELD_CLASS(TNumericField)

protected:
  TNumericField(TComponent* AOwner, TFieldType Type) : TField(AOwner, Type, 0) { Alignment = taRightJustify; }
};

// Whole numbers within the type's limits, narrowed further by MinValue and
// MaxValue when either is set.
class TIntegerField : public TNumericField {
public:
  explicit TIntegerField(TComponent* AOwner) : TIntegerField(AOwner, ftInteger, INT32_MIN, INT32_MAX) {}
  int32_t MaxValue = 0;
  int32_t MinValue = 0;
  TARVEL_FIELD_CLASS(TIntegerField)

protected:
  TIntegerField(TComponent* AOwner, TFieldType Type, int64_t Low, int64_t High)
      : TNumericField(AOwner, Type), FLow(Low), FHigh(High) {}
  bool InRange(int64_t Value, int64_t& Min, int64_t& Max) const override;

private:
  int64_t FLow, FHigh;
};

class TSmallintField : public TIntegerField {
public:
  explicit TSmallintField(TComponent* AOwner) : TIntegerField(AOwner, ftSmallint, -32768, 32767) {}
  TARVEL_FIELD_CLASS(TSmallintField)
};

class TWordField : public TIntegerField {
public:
  explicit TWordField(TComponent* AOwner) : TIntegerField(AOwner, ftWord, 0, 65535) {}
  TARVEL_FIELD_CLASS(TWordField)
};

class TAutoIncField : public TIntegerField {
public:
  explicit TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner, ftAutoInc, INT32_MIN, INT32_MAX) {
    AutoGenerateValue = arAutoInc;
  }
  TARVEL_FIELD_CLASS(TAutoIncField)
};

class TLargeintField : public TNumericField {
public:
  explicit TLargeintField(TComponent* AOwner) : TNumericField(AOwner, ftLargeint) {}
  TARVEL_FIELD_CLASS(TLargeintField)
};

class TFloatField : public TNumericField {
public:
  explicit TFloatField(TComponent* AOwner) : TNumericField(AOwner, ftFloat) {}
  bool Currency = false;
  double MaxValue = 0;
  double MinValue = 0;
  int32_t Precision = 15;
  TARVEL_FIELD_CLASS(TFloatField)

protected:
  TFloatField(TComponent* AOwner, TFieldType Type) : TNumericField(AOwner, Type) {}
};

class TCurrencyField : public TFloatField {
public:
  explicit TCurrencyField(TComponent* AOwner) : TFloatField(AOwner, ftCurrency) { Currency = true; }
  TARVEL_FIELD_CLASS(TCurrencyField)
};

class TBooleanField : public TField {
public:
  explicit TBooleanField(TComponent* AOwner) : TField(AOwner, ftBoolean, 0) {}
  // "true text;false text"; empty is "True;False".
  std::string DisplayValues;
  TARVEL_FIELD_CLASS(TBooleanField)

protected:
  std::string BooleanTexts() const override { return DisplayValues.empty() ? "True;False" : DisplayValues; }
  int32_t DefaultDisplayWidth() const override { return 5; }
};

class TDateTimeField : public TField {
public:
  explicit TDateTimeField(TComponent* AOwner) : TField(AOwner, ftDateTime, 0) {}
  std::string DisplayFormat;
  std::string EditMask;
  TARVEL_FIELD_CLASS(TDateTimeField)

protected:
  TDateTimeField(TComponent* AOwner, TFieldType Type) : TField(AOwner, Type, 0) {}
  int32_t DefaultDisplayWidth() const override { return 18; }
};

class TDateField : public TDateTimeField {
public:
  explicit TDateField(TComponent* AOwner) : TDateTimeField(AOwner, ftDate) {}
  TARVEL_FIELD_CLASS(TDateField)
};

class TTimeField : public TDateTimeField {
public:
  explicit TTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftTime) {}
  TARVEL_FIELD_CLASS(TTimeField)
};

// Bytes of any length; the content can come from and go to a file.
class TBlobField : public TField {
public:
  explicit TBlobField(TComponent* AOwner) : TField(AOwner, ftBlob, 0) {}
  int32_t BlobType() const { return DataType(); }
  void SetBlobType(int32_t) {}  // the type follows the class
  int32_t BlobSize() const { return static_cast<int32_t>(AsString().size()); }
  bool Modified = false;
  // Raise EFOpenError for a file that cannot be opened.
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;
  TARVEL_FIELD_CLASS(TBlobField)

protected:
  TBlobField(TComponent* AOwner, TFieldType Type) : TField(AOwner, Type, 0) {}
};

class TMemoField : public TBlobField {
public:
  explicit TMemoField(TComponent* AOwner) : TBlobField(AOwner, ftMemo) {}
  bool Transliterate = true;
  TARVEL_FIELD_CLASS(TMemoField)
};

class TGraphicField : public TBlobField {
public:
  explicit TGraphicField(TComponent* AOwner) : TBlobField(AOwner, ftGraphic) {}
  TARVEL_FIELD_CLASS(TGraphicField)
};

class TVariantField : public TField {
public:
  explicit TVariantField(TComponent* AOwner) : TField(AOwner, ftVariant, 0) {}
  TARVEL_FIELD_CLASS(TVariantField)
};

#undef TARVEL_FIELD_CLASS

// A new field of the class that keeps Type (TVariantField for a type no
// class here keeps), owned by Owner, with its class's default size.
TField* NewField(TFieldType Type, TComponent* Owner);

}  // namespace tarvel
