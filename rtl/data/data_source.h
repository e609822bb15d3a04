// A data source: what follows a data set for the controls that show it.
// It passes on the data set's state changes, data changes and the moment
// before a record is stored, while it is enabled.
#pragma once

#include "rtl/data/data_types.h"

namespace tarvel {

class TDataSource : public TComponent {
public:
  explicit TDataSource(TComponent* AOwner) : TComponent(AOwner) {}
  ~TDataSource() override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  bool AutoEdit = true;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);

  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TNotifyEvent OnUpdateData;

  // Called by the data set.
  void StateChanged();
  void DataChanged(TField* Field);
  void UpdateData();

  std::string ClassName() const override { return "TDataSource"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

private:
  TDataSet* FDataSet = nullptr;  // not owned; the data set detaches us when it goes
  bool FEnabled = true;
};

}  // namespace tarvel
