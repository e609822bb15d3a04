/*
 * Links one data set to three event handlers and passes the data set's calls on to them while
 * enabled. SetDataSet keeps both sides in step: the source is registered with the data set it
 * points to, and the destructor removes that entry so that no pointer to a freed source stays
 * behind.
 */
#include "rtl/data/data_source.h"

#include "rtl/data/dataset.h"

namespace tarvel {

TDataSource::~TDataSource() {
  if (FDataSet) FDataSet->RemoveDataSource(this);
}

void TDataSource::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  if (FDataSet) FDataSet->RemoveDataSource(this);
  FDataSet = Value;
  if (FDataSet) FDataSet->AddDataSource(this);
  // Raised for a detach too, so the handler also learns that there is no data set now.
  StateChanged();
}

void TDataSource::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  // FEnabled is already changed here, so switching on raises OnStateChange while switching off
  // stays silent.
  StateChanged();
}

void TDataSource::StateChanged() {
  if (FEnabled && OnStateChange) OnStateChange(this);
}

void TDataSource::DataChanged(TField* Field) {
  if (FEnabled && OnDataChange) OnDataChange(this, Field);
}

void TDataSource::UpdateData() {
  if (FEnabled && OnUpdateData) OnUpdateData(this);
}

const TClassRef& TDataSource::ClassType() {
  static const TClassRef ref =
      TClassDecl<TDataSource>("TDataSource", &TComponent::ClassType())
          .ComponentConstructor()
          .Boolean("AutoEdit", [](const TDataSource& s) { return s.AutoEdit; },
                   [](TDataSource& s, bool v) { s.AutoEdit = v; })
          .Object("DataSet", "TDataSet", &TDataSet::ClassType, &TDataSource::DataSet, &TDataSource::SetDataSet)
          .Boolean("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled)
          .Event("OnStateChange", "TNotifyEvent", &TDataSource::OnStateChange)
          .Event("OnDataChange", "TDataChangeEvent", &TDataSource::OnDataChange)
          .Event("OnUpdateData", "TNotifyEvent", &TDataSource::OnUpdateData);
  return ref;
}

}  // namespace tarvel
