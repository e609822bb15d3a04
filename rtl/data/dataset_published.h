// What every concrete data set publishes, declared once for all of them:
// Active, Filtered, and the events OnFilterRecord, AfterOpen, AfterScroll,
// BeforePost and OnNewRecord.
#pragma once

#include "rtl/data/dataset.h"

namespace tarvel {

template <class T>
TClassDecl<T>& PublishDataSetMembers(TClassDecl<T>& decl) {
  using E = TDataSetNotifyEvent T::*;
  return decl.Boolean("Active", &TDataSet::Active, &TDataSet::SetActive)
      .Boolean("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered)
      .Event("OnFilterRecord", "TFilterRecordEvent", static_cast<TFilterRecordEvent T::*>(&TDataSet::OnFilterRecord))
      .Event("AfterOpen", "TDataSetNotifyEvent", static_cast<E>(&TDataSet::AfterOpen))
      .Event("AfterScroll", "TDataSetNotifyEvent", static_cast<E>(&TDataSet::AfterScroll))
      .Event("BeforePost", "TDataSetNotifyEvent", static_cast<E>(&TDataSet::BeforePost))
      .Event("OnNewRecord", "TDataSetNotifyEvent", static_cast<E>(&TDataSet::OnNewRecord));
}

}  // namespace tarvel
