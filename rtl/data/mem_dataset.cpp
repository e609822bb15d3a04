/*
 * Builds a data set's fields while it is closed, refuses to open it without any, and clears its
 * rows between a close and a reopen.
 */
#include "rtl/data/mem_dataset.h"

#include "rtl/data/dataset_published.h"
#include "rtl/data/field_classes.h"
#include "rtl/exception.h"
#include "rtl/text.h"

namespace tarvel {

TMemDataSet::~TMemDataSet() {
  try {
    // An exception must not leave a destructor, so a failing Close is swallowed.
    Close();
  } catch (...) {
  }
}

TField* TMemDataSet::AddField(const std::string& FieldName, TFieldType Type, int32_t Size) {
  CheckInactive();
  if (FieldName.empty()) throw EDatabaseError(ErrorText("A field needs a name"));
  if (FindField(FieldName)) throw EDatabaseError(ErrorText("Duplicate field name '" + FieldName + "'"));
  TField* field = NewField(Type, this);
  try {
    field->SetFieldName(FieldName);
    // Size 0 or less keeps the default that the field's class sets.
    if (Size > 0) field->SetSize(Size);
    field->SetDataSet(this);
  } catch (...) {
    // The half-built field would otherwise stay owned by this data set after the failed call.
    Free(field);
    throw;
  }
  return field;
}

void TMemDataSet::EmptyDataSet() {
  const bool wasActive = Active();
  Close();
  Rows.clear();
  if (wasActive) Open();
}

void TMemDataSet::InternalOpen() {
  if (FieldCount() == 0) throw EDatabaseError(ErrorText("Cannot open a dataset without fields"));
}

const TClassRef& TMemDataSet::ClassType() {
  static const TClassRef ref = [] {
    TClassDecl<TMemDataSet> decl("TMemDataSet", &TDataSet::ClassType());
    decl.ComponentConstructor();
    return TClassRef(PublishDataSetMembers(decl));
  }();
  return ref;
}

}  // namespace tarvel
