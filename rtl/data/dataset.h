// A data set: records of named, typed fields with a current position, the
// browsing, editing and inserting states, locating, filtering, and the
// data sources that follow it.
//
// The records live in memory once the data set is open; a descendant says
// how they are read (InternalOpen) and what storing or deleting one means
// beyond that (InternalPost, InternalDelete). A filtered data set shows only
// the records its OnFilterRecord accepts; positions and counts are those of
// the records shown.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/data/data_types.h"

namespace tarvel {

class TDataSource;

class TDataSet : public TComponent {
public:
  explicit TDataSet(TComponent* AOwner);
  // Closes (ignoring failures), detaches its data sources and frees its
  // fields.
  ~TDataSet() override;

  // --- Opening -----------------------------------------------------------------
  void Open();
  void Close();
  bool Active() const { return FState != TDataSetState::dsInactive; }
  void SetActive(bool Value) { Value ? Open() : Close(); }
  // Reads the records again and moves to the first.
  void Refresh();
  TDataSetState State() const { return FState; }

  // --- Navigation ----------------------------------------------------------------
  void First();
  void Last();
  void Next();
  void Prior();
  bool Bof() const { return FBof; }
  bool Eof() const { return FEof; }
  bool IsEmpty() const { return FView.empty(); }
  int32_t RecordCount() const;
  // 1 for the first record shown; 0 when there is none.
  int32_t RecNo() const;
  // Moves to record Value, kept within the records shown.
  void SetRecNo(int32_t Value);

  // --- Editing -------------------------------------------------------------------
  void Insert();
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();

  // --- Fields --------------------------------------------------------------------
  int32_t FieldCount() const { return static_cast<int32_t>(FFields.size()); }
  // Raises EListError for a position outside the list.
  TField* Fields(int32_t Index) const;
  TField* FindField(std::string_view FieldName) const;
  // Raises EDatabaseError "Field '<name>' not found".
  TField* FieldByName(std::string_view FieldName) const;
  int32_t IndexOfField(const TField* Field) const;
  void MoveField(TField* Field, int32_t Index);

  // --- Searching -----------------------------------------------------------------
  // KeyFields names one field or several separated by ";"; KeyValues holds
  // one value per field. True when a record matched and became current.
  bool Locate(std::string_view KeyFields, const std::vector<TFieldData>& KeyValues, TLocateOptions Options);
  bool Filtered() const { return FFiltered; }
  void SetFiltered(bool Value);
  // Move to the first, next, previous or last record that OnFilterRecord
  // accepts (every record when it is not set); true when one was found.
  bool FindFirst();
  bool FindNext();
  bool FindPrior();
  bool FindLast();

  // --- Data sources ----------------------------------------------------------------
  // Suspends telling the data sources of changes; nests.
  void DisableControls();
  // Ends one DisableControls; the last tells the data sources the data changed.
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }

  // --- Events ----------------------------------------------------------------------
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent OnNewRecord;
  TFilterRecordEvent OnFilterRecord;

  // --- For fields and data sources -------------------------------------------------
  const TFieldData& CurrentData(int Slot) const;
  // Stores a converted value in the record being edited: checks the state
  // and ReadOnly, runs OnValidate (restoring the old value if it fails),
  // then OnChange, and tells the data sources.
  void StoreFieldData(TField& Field, TFieldData Value);
  void AddField(TField* Field);     // by TField::SetDataSet
  void RemoveField(TField* Field);  // by TField::SetDataSet and ~TField
  void AddDataSource(TDataSource* Source);
  void RemoveDataSource(TDataSource* Source);
  // Raises "Cannot perform this operation on an open dataset".
  void CheckInactive() const;
  void CheckActive() const;
  // Text, prefixed with the data set's name when it has one.
  std::string ErrorText(const std::string& Text) const;

  std::string ClassName() const override { return "TDataSet"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

protected:
  // Reads the records into Rows (fields may be created here).
  virtual void InternalOpen() = 0;
  // Forgets what InternalOpen built; the base keeps nothing it did not make.
  virtual void InternalClose() {}
  // Stores New (Old is null for a record being inserted) wherever the
  // records come from; raising keeps the data set editing.
  virtual void InternalPost(const TRecord* Old, const TRecord& New);
  virtual void InternalDelete(const TRecord& Old);
  // Raises when the records cannot be changed at all.
  virtual void CheckCanModify() const {}

  // Every record read, in order; shown through FView.
  std::vector<std::unique_ptr<TRecord>> Rows;

private:
  void Raise(const TDataSetNotifyEvent& Event);
  void CheckBrowseMode();
  void CheckEditing() const;
  void SetState(TDataSetState Value);
  void BuildView();
  bool Accepts(TRecord* Record);
  bool MoveToMatch(int From, int Step);
  void Scroll(int Index, bool Bof, bool Eof);
  void StartInsert(size_t Position);
  void DataChanged(TField* Field);
  void StateChanged();
  std::vector<TField*> KeyFieldList(std::string_view KeyFields) const;

  TDataSetState FState = TDataSetState::dsInactive;
  std::vector<TField*> FFields;       // not owned: freed with the data set
  std::vector<TRecord*> FView;        // the records shown, into Rows
  int FCurrent = 0;                   // index into FView
  bool FBof = true;
  bool FEof = true;
  bool FFiltered = false;
  TRecord FBuffer;                    // the record being edited or inserted
  size_t FInsertAt = 0;               // where an inserted record goes in FView
  TRecord* FFilterRecord = nullptr;   // the record OnFilterRecord is asked about
  int FDisableCount = 0;
  bool FStateChangedWhileDisabled = false;
  std::vector<TDataSource*> FDataSources;  // not owned; each detaches itself
};

}  // namespace tarvel
