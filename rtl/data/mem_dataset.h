// A data set whose records live only in memory: its fields are defined
// before it is first opened (AddField, or fields attached to it), and its
// records stay while it is closed and opened again.
//
//   TMemDataSet* ds = Create<TMemDataSet>(owner);
//   ds->AddField("Name", ftWideString, 40);
//   ds->Open(); ds->Append(); ds->FieldByName("Name")->SetAsString("x"); ds->Post();
#pragma once

#include <string>

#include "rtl/data/dataset.h"

namespace tarvel {

class TMemDataSet : public TDataSet {
public:
  explicit TMemDataSet(TComponent* AOwner) : TDataSet(AOwner) {}
  ~TMemDataSet() override;

  // A new field of the class for Type, owned by and attached to this data
  // set, which must be closed. Size counts characters for text fields.
  TField* AddField(const std::string& FieldName, TFieldType Type, int32_t Size = 0);
  // Drops every record.
  void EmptyDataSet();

  std::string ClassName() const override { return "TMemDataSet"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

protected:
  void InternalOpen() override;
};

}  // namespace tarvel
