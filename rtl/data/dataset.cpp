/*
 * Holds the records in Rows and shows them through FView, a list of pointers to the rows that the
 * filter accepts, with FCurrent as the position in it. Edits go to FBuffer, which Post stores and
 * Cancel drops, and CurrentData decides which record a field reads. Navigation first calls
 * CheckBrowseMode, so a pending edit is posted before the position changes. State and data changes
 * reach the data sources unless DisableControls holds them back.
 */
#include "rtl/data/dataset.h"

#include <algorithm>

#include "rtl/data/data_source.h"
#include "rtl/data/field.h"
#include "rtl/exception.h"
#include "rtl/text.h"

namespace tarvel {

namespace {

// The null value that CurrentData returns by reference when there is no record or slot to read.
const TFieldData kNoData;

// Clears a pointer when the scope ends, however it ends.
struct TResetOnExit {
  TRecord*& Target;
  ~TResetOnExit() { Target = nullptr; }
};

}  // namespace

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet::~TDataSet() {
  // Events may reach script code that is already gone: none runs now.
  BeforeClose = AfterClose = nullptr;
  // An exception leaving a destructor would end the program, so a failing close is dropped here.
  try {
    Close();
  } catch (...) {
  }
  // Works on a copy because SetDataSet(nullptr) calls RemoveDataSource, which erases from
  // FDataSources.
  for (TDataSource* source : std::vector<TDataSource*>(FDataSources)) source->SetDataSet(nullptr);
  while (!FFields.empty()) Free(FFields.back());
}

std::string TDataSet::ErrorText(const std::string& Text) const { return Name().empty() ? Text : Name() + ": " + Text; }

void TDataSet::Raise(const TDataSetNotifyEvent& Event) {
  if (Event) Event(this);
}

void TDataSet::CheckInactive() const {
  if (Active()) throw EDatabaseError(ErrorText("Cannot perform this operation on an open dataset"));
}

void TDataSet::CheckActive() const {
  if (!Active()) throw EDatabaseError(ErrorText("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckEditing() const {
  if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
    throw EDatabaseError(ErrorText("Dataset not in edit or insert mode"));
}

// A pending edit is stored before the data set moves on.
void TDataSet::CheckBrowseMode() {
  // If Post throws, the exception also stops the caller's move, and the edit stays pending.
  CheckActive();
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) Post();
}

void TDataSet::SetState(TDataSetState Value) {
  if (FState == Value) return;
  FState = Value;
  StateChanged();
}

// --- Opening ----------------------------------------------------------------------------

void TDataSet::Open() {
  if (Active()) return;
  Raise(BeforeOpen);
  InternalOpen();
  // Slots are fixed at opening: a field's slot is its index in every record, whatever its later
  // place in FFields. Rows are then sized to match, with nulls for added values.
  for (size_t i = 0; i < FFields.size(); ++i) FFields[i]->Slot = static_cast<int>(i);
  for (auto& row : Rows) row->resize(FFields.size());
  // Set directly rather than by SetState, so the data sources hear nothing until the view is
  // built. If the filter handler throws, the data set closes again without their having been told
  // of an opening.
  FState = TDataSetState::dsBrowse;
  try {
    BuildView();
  } catch (...) {
    FState = TDataSetState::dsInactive;
    InternalClose();
    throw;
  }
  StateChanged();
  Raise(AfterOpen);
  DataChanged(nullptr);
}

void TDataSet::Close() {
  if (!Active()) return;
  Raise(BeforeClose);
  // The view and the buffer are dropped without posting, so a pending edit is lost on Close. The
  // pointers in FView go before InternalClose, in case that releases the rows.
  FView.clear();
  FBuffer.clear();
  FState = TDataSetState::dsInactive;
  InternalClose();
  FBof = FEof = true;
  FCurrent = 0;
  StateChanged();
  Raise(AfterClose);
}

void TDataSet::Refresh() {
  // Posts a pending edit that Close would discard. After the reopening the position is the first
  // record, not the former one.
  CheckBrowseMode();
  Close();
  Open();
}

// The records shown: every record, or those the filter accepts.
void TDataSet::BuildView() {
  FView.clear();
  const bool filtering = FFiltered && OnFilterRecord;
  for (auto& row : Rows)
    if (!filtering || Accepts(row.get())) FView.push_back(row.get());
  FCurrent = 0;
  FBof = true;
  FEof = FView.empty();
}

bool TDataSet::Accepts(TRecord* Record) {
  if (!OnFilterRecord) return true;
  // While this is set, CurrentData reads the record under test, so the handler sees its values
  // through the fields. A handler that leaves accept alone keeps the record.
  FFilterRecord = Record;
  TResetOnExit reset{FFilterRecord};
  bool accept = true;
  OnFilterRecord(this, accept);
  return accept;
}

void TDataSet::SetFiltered(bool Value) {
  if (Value == FFiltered) return;
  // A pending edit is posted while the old view still stands. On a closed data set only the flag
  // changes, and Open applies it.
  if (Active()) CheckBrowseMode();
  FFiltered = Value;
  if (!Active()) return;
  try {
    BuildView();
  } catch (...) {
    // A filter that fails shows every record again.
    FFiltered = false;
    FFilterRecord = nullptr;
    // With FFiltered off this pass does not call the handler, so the same failure cannot recur.
    BuildView();
    throw;
  }
  DataChanged(nullptr);
}

// --- Navigation -----------------------------------------------------------------------------

int32_t TDataSet::RecordCount() const {
  CheckActive();
  return static_cast<int32_t>(FView.size());
}

int32_t TDataSet::RecNo() const {
  CheckActive();
  // During an insert this is the place the new record will take: appending to 3 records gives 4,
  // while RecordCount stays 3 until Post.
  if (FState == TDataSetState::dsInsert) return static_cast<int32_t>(FInsertAt) + 1;
  return FView.empty() ? 0 : FCurrent + 1;
}

void TDataSet::Scroll(int Index, bool Bof, bool Eof) {
  // Going to the record already current still sets the flags and raises AfterScroll, but raises no
  // BeforeScroll and tells the data sources nothing.
  const bool moves = Index != FCurrent;
  if (moves) Raise(BeforeScroll);
  FCurrent = Index;
  FBof = Bof;
  FEof = Eof;
  Raise(AfterScroll);
  if (moves) DataChanged(nullptr);
}

void TDataSet::First() {
  CheckBrowseMode();
  Scroll(0, true, FView.empty());
}

void TDataSet::Last() {
  CheckBrowseMode();
  Scroll(FView.empty() ? 0 : static_cast<int>(FView.size()) - 1, FView.empty(), true);
}

void TDataSet::Next() {
  CheckBrowseMode();
  // Arriving at the last record leaves FEof false; the next call sets it without moving. A loop
  // that runs until FEof therefore still handles the last record.
  if (FCurrent + 1 < static_cast<int>(FView.size()))
    Scroll(FCurrent + 1, false, false);
  else
    FEof = true;
}

void TDataSet::Prior() {
  CheckBrowseMode();
  if (FCurrent > 0)
    Scroll(FCurrent - 1, false, false);
  else
    FBof = true;
}

void TDataSet::SetRecNo(int32_t Value) {
  CheckBrowseMode();
  if (FView.empty()) return;
  const int last = static_cast<int>(FView.size());
  // Positions count from 1 and are clamped: with 3 records, 0 goes to index 0 and 9 to index 2.
  Scroll(std::clamp(Value, 1, last) - 1, false, false);
}

// --- Editing ----------------------------------------------------------------------------------

void TDataSet::StartInsert(size_t Position) {
  CheckBrowseMode();
  CheckCanModify();
  Raise(BeforeInsert);
  // The new record exists only in the buffer until Post, with every field null; Rows, FView and
  // FCurrent stay as they are.
  FBuffer.assign(FFields.size(), TFieldData());
  FInsertAt = Position;
  SetState(TDataSetState::dsInsert);
  // Runs after the switch to dsInsert because StoreFieldData refuses values outside an edit; this
  // is where a handler can set defaults.
  Raise(OnNewRecord);
  Raise(AfterInsert);
  DataChanged(nullptr);
}

void TDataSet::Insert() {
  CheckActive();
  StartInsert(FView.empty() ? 0 : static_cast<size_t>(FCurrent));
}

void TDataSet::Append() {
  CheckActive();
  StartInsert(FView.size());
}

void TDataSet::Edit() {
  CheckActive();
  // A running edit keeps its buffer, so calling Edit twice loses nothing. With no record to edit,
  // Edit starts an Append instead.
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) return;
  if (FView.empty()) return Append();
  CheckCanModify();
  Raise(BeforeEdit);
  // A copy, so Cancel only has to drop the buffer and the row itself needs no undoing.
  FBuffer = *FView[FCurrent];
  SetState(TDataSetState::dsEdit);
  Raise(AfterEdit);
}

void TDataSet::Post() {
  CheckActive();
  CheckEditing();
  Raise(BeforePost);
  // The data sources put in their last values before the required fields are checked. If a check
  // or InternalPost throws, state and buffer are kept, so the values can be corrected and posted
  // again.
  for (TDataSource* source : FDataSources) source->UpdateData();
  for (TField* field : FFields)
    if (field->Required && IsNull(FBuffer[field->Slot]))
      throw EDatabaseError(ErrorText("Field '" + field->FieldName() + "' must have a value"));
  if (FState == TDataSetState::dsInsert) {
    // A null old record marks an insert. Rows and FView change only after this call has succeeded.
    InternalPost(nullptr, FBuffer);
    // The new record goes before the record shown at its place, or last.
    auto row = std::make_unique<TRecord>(std::move(FBuffer));
    // FInsertAt is a position in FView, which may skip rows. If the view shows rows 0 and 2 and
    // FInsertAt is 1, the record goes before row 2 in Rows and to index 1 in FView. The filter is
    // not asked about it, so it is shown in any case.
    auto at = FInsertAt < FView.size() ? std::find_if(Rows.begin(), Rows.end(),
                                                      [&](const auto& r) { return r.get() == FView[FInsertAt]; })
                                       : Rows.end();
    // Taken before the move below, which leaves row empty.
    TRecord* record = row.get();
    Rows.insert(at, std::move(row));
    FView.insert(FView.begin() + static_cast<std::ptrdiff_t>(FInsertAt), record);
    FCurrent = static_cast<int>(FInsertAt);
  } else {
    // Called before the row is overwritten, so it receives both the old and the new values.
    InternalPost(FView[FCurrent], FBuffer);
    *FView[FCurrent] = std::move(FBuffer);
  }
  FBuffer.clear();
  FBof = FEof = false;
  SetState(TDataSetState::dsBrowse);
  Raise(AfterPost);
  DataChanged(nullptr);
}

void TDataSet::Cancel() {
  CheckActive();
  if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert) return;
  Raise(BeforeCancel);
  // FCurrent did not change during the edit or insert, so the record current before it is shown
  // again.
  FBuffer.clear();
  SetState(TDataSetState::dsBrowse);
  Raise(AfterCancel);
  DataChanged(nullptr);
}

void TDataSet::Delete() {
  CheckActive();
  // A record being inserted is not stored yet, so deleting it is the same as cancelling.
  if (FState == TDataSetState::dsInsert) return Cancel();
  if (FView.empty()) throw EDatabaseError(ErrorText("Cannot perform this operation on an empty dataset"));
  CheckCanModify();
  if (FState == TDataSetState::dsEdit) Cancel();
  Raise(BeforeDelete);
  TRecord* record = FView[FCurrent];
  // Comes before the lists change: if it throws, the record stays in place.
  InternalDelete(*record);
  // The view lets go of the pointer first, since erasing from Rows frees the record.
  FView.erase(FView.begin() + FCurrent);
  std::erase_if(Rows, [record](const auto& r) { return r.get() == record; });
  // Keeping the index shows the following record. Deleting the last of 3, at index 2, moves to
  // index 1; deleting the only one gives 0.
  FCurrent = std::min(FCurrent, std::max(0, static_cast<int>(FView.size()) - 1));
  FBof = FView.empty();
  FEof = FView.empty();
  Raise(AfterDelete);
  Raise(AfterScroll);
  DataChanged(nullptr);
}

void TDataSet::InternalPost(const TRecord*, const TRecord&) {}
void TDataSet::InternalDelete(const TRecord&) {}

// --- Fields ------------------------------------------------------------------------------------

const TFieldData& TDataSet::CurrentData(int Slot) const {
  // A record under the filter comes first, then the edit buffer, then the current row. A closed or
  // empty data set, or a slot of -1, reads as null.
  const TRecord* record = FFilterRecord;
  if (!record && (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)) record = &FBuffer;
  if (!record && FState == TDataSetState::dsBrowse && !FView.empty()) record = FView[FCurrent];
  if (!record || Slot < 0 || static_cast<size_t>(Slot) >= record->size()) return kNoData;
  return (*record)[Slot];
}

void TDataSet::StoreFieldData(TField& Field, TFieldData Value) {
  CheckEditing();
  if (Field.ReadOnly) throw EDatabaseError(ErrorText("Field '" + Field.FieldName() + "' cannot be modified"));
  TFieldData& slot = FBuffer.at(static_cast<size_t>(Field.Slot));
  // The new value is already in the buffer when OnValidate runs, so the handler reads it through
  // the field. A handler that throws brings the old value back, and neither OnChange nor the data
  // sources are called.
  TFieldData old = std::move(slot);
  slot = std::move(Value);
  if (Field.OnValidate) {
    try {
      Field.OnValidate(&Field);
    } catch (...) {
      // The slot is looked up again because the handler may have changed the buffer, which would
      // leave the earlier reference stale.
      FBuffer.at(static_cast<size_t>(Field.Slot)) = std::move(old);
      throw;
    }
  }
  if (Field.OnChange) Field.OnChange(&Field);
  DataChanged(&Field);
}

TField* TDataSet::Fields(int32_t Index) const {
  if (Index < 0 || Index >= FieldCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FFields[static_cast<size_t>(Index)];
}

TField* TDataSet::FindField(std::string_view FieldName) const {
  for (TField* field : FFields)
    if (SameText(field->FieldName(), FieldName)) return field;
  return nullptr;
}

TField* TDataSet::FieldByName(std::string_view FieldName) const {
  TField* field = FindField(FieldName);
  if (!field) throw EDatabaseError(ErrorText("Field '" + std::string(FieldName) + "' not found"));
  return field;
}

int32_t TDataSet::IndexOfField(const TField* Field) const {
  auto it = std::find(FFields.begin(), FFields.end(), Field);
  return it == FFields.end() ? -1 : static_cast<int32_t>(it - FFields.begin());
}

void TDataSet::MoveField(TField* Field, int32_t Index) {
  const int32_t from = IndexOfField(Field);
  if (from < 0) return;
  // The target is clamped and counts after the removal: A moved to 2 in A, B, C gives B, C, A.
  // Slot is not touched, so the field keeps reading the same value in an open data set.
  const int32_t to = std::clamp(Index, 0, FieldCount() - 1);
  FFields.erase(FFields.begin() + from);
  FFields.insert(FFields.begin() + to, Field);
}

void TDataSet::AddField(TField* Field) {
  // Open assigns the slots and sizes the records, so a field added later would have no place in
  // them.
  CheckInactive();
  FFields.push_back(Field);
}

void TDataSet::RemoveField(TField* Field) {
  // A field freed while the data set is open (its owner went first)
  // leaves its slot unread; only a deliberate detach must wait for Close.
  std::erase(FFields, Field);
  // With -1 CurrentData returns null for this field instead of another field's value.
  Field->Slot = -1;
}

// --- Searching -------------------------------------------------------------------------------------

std::vector<TField*> TDataSet::KeyFieldList(std::string_view KeyFields) const {
  std::vector<TField*> fields;
  size_t start = 0;
  while (start <= KeyFields.size()) {
    // "ID; Name" is cut at 2 into "ID", then from 3 to the end into "Name" after trimming.
    // Limiting the result to the size handles the missing last semicolon and ends the loop; empty
    // parts are skipped.
    const size_t semi = std::min(KeyFields.find(';', start), KeyFields.size());
    const std::string name = Trim(KeyFields.substr(start, semi - start));
    if (!name.empty()) fields.push_back(FieldByName(name));
    start = semi + 1;
  }
  return fields;
}

bool TDataSet::Locate(std::string_view KeyFields, const std::vector<TFieldData>& KeyValues, TLocateOptions Options) {
  CheckBrowseMode();
  const std::vector<TField*> fields = KeyFieldList(KeyFields);
  if (fields.empty() || fields.size() != KeyValues.size())
    throw EDatabaseError(ErrorText("Locate needs one key value for each key field: " + std::to_string(fields.size()) +
                                   " field(s), " + std::to_string(KeyValues.size()) + " value(s)"));
  // The search starts at the first record shown, not at the current one, and does not see records
  // the filter hides. Without a match the position stays as it was.
  for (size_t r = 0; r < FView.size(); ++r) {
    bool match = true;
    for (size_t k = 0; match && k < fields.size(); ++k)
      match = fields[k]->Matches((*FView[r])[fields[k]->Slot], KeyValues[k], Options);
    if (match) {
      Scroll(static_cast<int>(r), false, false);
      return true;
    }
  }
  return false;
}

// Steps from From by Step (1 or -1) through the records shown to the first
// one the filter accepts.
bool TDataSet::MoveToMatch(int From, int Step) {
  CheckBrowseMode();
  for (int i = From; i >= 0 && i < static_cast<int>(FView.size()); i += Step) {
    // Asks the handler even while FFiltered is off, so the Find methods can step through matches
    // in an unfiltered view. Without a handler every record matches.
    if (Accepts(FView[i])) {
      Scroll(i, false, false);
      return true;
    }
  }
  return false;
}

bool TDataSet::FindFirst() { return MoveToMatch(0, 1); }
bool TDataSet::FindNext() { return MoveToMatch(FCurrent + 1, 1); }
bool TDataSet::FindPrior() { return MoveToMatch(FCurrent - 1, -1); }
bool TDataSet::FindLast() { return MoveToMatch(static_cast<int>(FView.size()) - 1, -1); }

// --- Data sources -----------------------------------------------------------------------------------

void TDataSet::AddDataSource(TDataSource* Source) { FDataSources.push_back(Source); }
void TDataSet::RemoveDataSource(TDataSource* Source) { std::erase(FDataSources, Source); }

void TDataSet::DisableControls() { ++FDisableCount; }

void TDataSet::EnableControls() {
  // Calls nest: after two DisableControls the first EnableControls only counts down. A surplus
  // call returns before the count could fall below zero.
  if (FDisableCount == 0 || --FDisableCount > 0) return;
  // However many state changes were held back, the sources get one StateChanged, followed by one
  // DataChanged for the whole record.
  if (FStateChangedWhileDisabled) {
    FStateChangedWhileDisabled = false;
    StateChanged();
  }
  DataChanged(nullptr);
}

void TDataSet::StateChanged() {
  if (FDisableCount > 0) {
    FStateChangedWhileDisabled = true;
    return;
  }
  // Goes through a copy, so a handler that attaches or detaches a source does not disturb the
  // loop.
  for (TDataSource* source : std::vector<TDataSource*>(FDataSources)) source->StateChanged();
}

void TDataSet::DataChanged(TField* Field) {
  // Nothing is noted here, because EnableControls sends a general data change anyway.
  if (FDisableCount > 0) return;
  for (TDataSource* source : std::vector<TDataSource*>(FDataSources)) source->DataChanged(Field);
}

const TClassRef& TDataSet::ClassType() {
  // Declared without ComponentConstructor, so this declaration sets no function for creating a
  // plain TDataSet.
  static const TClassRef ref = TClassDecl<TDataSet>("TDataSet", &TComponent::ClassType());
  return ref;
}

}  // namespace tarvel
