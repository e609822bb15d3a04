// A field: one named, typed column of a data set, read and written in the
// data set's current record through typed views. What a field's type keeps
// and how its views convert is decided here, once, by the type code; the
// descendants (field_classes.h) add their published properties and limits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/data/data_types.h"

namespace tarvel {

class TField : public TComponent {
public:
  explicit TField(TComponent* AOwner);
  ~TField() override;  // leaves its data set

  // --- Identity -------------------------------------------------------------
  const std::string& FieldName() const { return FFieldName; }
  void SetFieldName(const std::string& Value);
  TFieldType DataType() const { return FDataType; }
  int32_t Size() const { return FSize; }
  void SetSize(int32_t Value);
  TDataSet* DataSet() const { return FDataSet; }
  // Attaches the field to another data set (or to none); both must be
  // closed.
  void SetDataSet(TDataSet* Value);
  // The position among the data set's fields.
  int32_t Index() const;
  void SetIndex(int32_t Value);

  // --- The value in the current record ----------------------------------------
  bool IsNull() const;
  const TFieldData& Value() const;
  // Stores the value converted to the field's type; the data set must be
  // editing or inserting.
  void SetValue(const TFieldData& Value);
  void Clear() { SetValue(TFieldData()); }
  bool AsBoolean() const;
  void SetAsBoolean(bool Value) { SetValue(Value); }
  double AsDateTime() const;
  void SetAsDateTime(double Value);
  double AsFloat() const;
  void SetAsFloat(double Value) { SetValue(Value); }
  int64_t AsInteger() const;
  void SetAsInteger(int64_t Value) { SetValue(Value); }
  std::string AsString() const;
  void SetAsString(const std::string& Value) { SetValue(Value); }
  // The text a control shows: OnGetText's, else AsString.
  std::string DisplayText() const;
  // Text typed into a control: OnSetText, else AsString.
  void SetText(const std::string& Value);
  virtual bool IsIndexField() const { return false; }

  // The value as this field's type keeps it; raises EDatabaseError when it
  // does not convert.
  TFieldData Converted(const TFieldData& Value) const;
  // Whether a record's value matches a Locate key under the options.
  bool Matches(const TFieldData& Stored, const TFieldData& Key, TLocateOptions Options) const;

  // --- Published properties of every field -------------------------------------
  int32_t Alignment = taLeftJustify;
  int32_t AutoGenerateValue = arNone;
  std::string CustomConstraint;
  std::string ConstraintErrorMessage;
  std::string DefaultExpression;
  std::string DisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(const std::string& Value) { FDisplayLabel = Value; }
  int32_t DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : DefaultDisplayWidth(); }
  void SetDisplayWidth(int32_t Value) { FDisplayWidth = Value; }
  int32_t FieldKind = fkData;
  bool HasConstraints() const { return !CustomConstraint.empty() || !ImportedConstraint.empty(); }
  std::string ImportedConstraint;
  TDataSet* LookupDataSet() const { return FLookupDataSet; }
  void SetLookupDataSet(TDataSet* Value);
  std::string LookupKeyFields;
  std::string LookupResultField;
  std::string KeyFields;
  bool LookupCache = false;
  std::string Origin;
  int64_t ProviderFlags = (1 << pfInUpdate) | (1 << pfInWhere);
  bool ReadOnly = false;
  bool Required = false;
  bool Visible = true;

  TFieldNotifyEvent OnChange;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;
  TFieldNotifyEvent OnValidate;

  // The slot of the field's value in a record, given by the data set.
  int Slot = -1;

  std::string ClassName() const override { return "TField"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

protected:
  // Descendants set their type in their constructor.
  TField(TComponent* AOwner, TFieldType Type, int32_t Size);
  // Whole numbers outside these limits are refused.
  virtual bool InRange(int64_t, int64_t& Min, int64_t& Max) const { return (Min = Max = 0, true); }
  // "True;False" unless a Boolean field says otherwise.
  virtual std::string BooleanTexts() const { return "True;False"; }
  virtual int32_t DefaultDisplayWidth() const { return 10; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

  [[noreturn]] void CannotAccess(const char* TypeName) const;

private:
  TFieldData ConvertedText(const std::string& Text) const;
  TFieldData ConvertedNumber(double Value, bool Whole) const;
  // Value, unless the field's limits refuse it.
  int64_t CheckedWhole(int64_t Value) const;
  std::string TextOf(const TFieldData& Value) const;

  std::string FFieldName;
  TFieldType FDataType = ftUnknown;
  int32_t FSize = 0;
  std::string FDisplayLabel;
  int32_t FDisplayWidth = 0;
  TDataSet* FDataSet = nullptr;        // not owned
  TDataSet* FLookupDataSet = nullptr;  // not owned; told when it goes
};

}  // namespace tarvel
