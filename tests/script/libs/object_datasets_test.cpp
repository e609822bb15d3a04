// Data sets in scripts, on an in-memory data set the host fills: navigation,
// locating, filtering through a bound OnFilterRecord, field views and null,
// editing, the library's messages and the data set's own errors at the
// script position, data sources and events bound to script code.
#include <gtest/gtest.h>

#include "rtl/data/data_source.h"
#include "rtl/data/field_classes.h"
#include "rtl/data/mem_dataset.h"
#include "rtl/exception.h"
#include "rtl/format_settings.h"
#include "tests/script/libs/object_fixture.h"

namespace tarvel::testing {
namespace {

// Drives one in-memory data set from scripts and from C++ and checks that both see the same
// records, fields and errors. The fixture fills four records and gives the engine handles to the
// data set and its source as M and S. Tables of scripts go through RunCases, which rewinds M
// before each one but does not take back posted records, field settings or bound events, so later
// cases can build on earlier ones and their order matters. Errors whose full text is of no
// interest are checked with Says.
struct TCase {
  std::string Script;
  std::string Expected;
};

::testing::AssertionResult Says(const std::string& output, const std::string& part) {
  // Returning a result instead of a bool lets a failed check print what the script really gave,
  // since the search by itself would just report false.
  if (output.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "output: " << output;
}

// M: id, name, city, price; four people, one without a price. S: a data
// source on M.
class ObjectDataSets : public ::testing::Test {
protected:
  ObjectDataSets() {
    // Numbers are turned into text by these settings, so they are fixed before a value is written
    // or read.
    SetFormatSettings(EnglishFormatSettings());
    M = Create<TMemDataSet>(S.Host);
    M->SetName("People");
    // The fields come before Open, because an open data set refuses new ones.
    M->AddField("id", ftInteger);
    M->AddField("name", ftWideString, 20);
    M->AddField("city", ftWideString, 20);
    M->AddField("price", ftFloat);
    M->Open();
    // The price is held as field data so that an empty one can stand for null, as in the record of
    // bob.
    const struct {
      int64_t Id;
      const char* Name;
      const char* City;
      TFieldData Price;
    } rows[] = {{1, "Ana", "Lima", 2.5}, {2, "bob", "Oslo", TFieldData()}, {3, "Carla", "Lisboa", 7.25},
                {4, "Bo", "Oslo", 1.0}};
    for (const auto& r : rows) {
      M->Append();
      M->Fields(0)->SetAsInteger(r.Id);
      M->Fields(1)->SetAsString(r.Name);
      M->Fields(2)->SetAsString(r.City);
      M->Fields(3)->SetValue(r.Price);
      M->Post();
    }
    // Appending leaves the data set on the last record; the tests start from Ana.
    M->First();
    Source = Create<TDataSource>(S.Host);
    Source->SetDataSet(M);
    Expose("M", M);
    Expose("S", Source);
  }
  // The settings hold for the whole process, so English is set again for whatever runs next.
  ~ObjectDataSets() override { SetFormatSettings(EnglishFormatSettings()); }

  void Expose(const char* name, TObject* object) {
    // The handle is handed out for this engine; to another engine the same number is a plain
    // integer.
    S.Engine->SetHostVariable(name, TValue(TObjectBridge::Instance().HandOut(object, S.Engine)));
  }
  void RunCases(std::initializer_list<TCase> cases) {
    for (const TCase& c : cases) {
      // Cancel has to come first. Moving stores a pending edit, so going to the first record
      // straight away would post what an earlier script left unfinished.
      M->Cancel();
      M->SetFiltered(false);
      M->First();
      EXPECT_EQ(S.Run(c.Script), c.Expected) << c.Script;
    }
  }

  TObjectScript S;
  TMemDataSet* M;
  TDataSource* Source;
};

// "41-104" is four records, record 1, BOF true, EOF false and four fields. Last sets EOF at once,
// but reaching the last record with Next does not: the loop still sends 4 and ends with the Next
// after it. Prior on the first record stays there and sets BOF. Record numbers out of range are
// clamped, 99 to 4 and -5 to 1.
TEST_F(ObjectDataSets, Navigation) {
  RunCases({
      {"Send(M.RecordCount, M.RecNo, M.BOF, M.EOF, M.FieldCount)", "41-104"},
      {"M.Last; Send(M.RecNo, M.BOF, M.EOF)", "40-1"},
      {"M.Last; M.Next; Send(M.EOF, M.RecNo)", "-14"},
      {"M.Next; M.Prior; M.Prior; Send(M.BOF, M.RecNo)", "-11"},
      {"while not M.EOF do begin Send(M.Fields(0).AsInteger); M.Next; end", "1234"},
      // Writing RecNo answers where the data set is afterwards.
      {"Send(RecNo(M, 3), M.FieldByName('name').AsString, M.BOF)", "3Carla0"},
      {"Send(RecNo(M, 99), ',', RecNo(M, -5))", "4,1"},
      {"Send(M.FindField('nope'))", "! RUNTIME ERROR: Function FINDFIELD returns type INTEGER instead of OBJECT [line: 1, column: 8]"},
  });
}

// Each found call prints -1 and then the record number, so "-12" is success on record 2. A search
// that finds nothing leaves the record as it was. Plain Locate ignores case but compares whole
// values: oslo with BO finds record 4, whereas the partial search with bo stops at bob in record
// 2. A text such as '4' is accepted for an integer key.
TEST_F(ObjectDataSets, LocateVariantsAndKeyValues) {
  RunCases({
      {"Send(M.Locate('name', 'BOB'), M.RecNo)", "-12"},
      {"Send(LocateCase(M, 'name', 'BOB'), M.RecNo)", "01"},
      {"Send(LocateCase(M, 'name', 'bob'), M.RecNo)", "-12"},
      {"Send(LocatePartial(M, 'name', 'car'), M.RecNo)", "-13"},
      {"Send(LocateCasePartial(M, 'name', 'car'), LocateCasePartial(M, 'name', 'Car'), M.RecNo)", "0-13"},
      // Several values go as a list, one per key field.
      {"Send(M.Locate('city;name', 'oslo', 'BO'), M.RecNo)", "-14"},
      {"Send(LocatePartial(M, 'city; name', 'oslo', 'bo'), M.RecNo)", "-12"},
      {"Send(M.Locate('id', 3), M.Locate('id', '4'), M.RecNo, M.Locate('price', 7.25), M.RecNo)", "-1-14-13"},
      {"Send(M.Locate('id', 9), M.RecNo)", "01"},
  });
  // None is an empty list, two values for one field a list of two.
  EXPECT_TRUE(Says(S.Run("Send(M.Locate('name'))"), "1 field(s), 0 value(s)"));
  // The number of values must equal the number of key fields; too few and too many are both
  // refused.
  EXPECT_TRUE(Says(S.Run("Send(M.Locate('name', 'a', 'b'))"), "1 field(s), 2 value(s)"));
  EXPECT_TRUE(Says(S.Run("Send(M.Locate('zip', 1))"), "People: Field 'zip' not found"));
}

// The Find calls use the filter even while Filtered is off. Records 2 and 4 are in Oslo: first
// gives 2, next gives 4, another next fails and stays on 4, prior gives 2 and last gives 4. The
// second case sets no handler and relies on the one bound by the first. Quotes are doubled because
// the handler is a string inside the script.
TEST_F(ObjectDataSets, FindUnderAFilterBoundToScriptCode) {
  RunCases({
      {"M.OnFilterRecord := 'Accept := Sender.FieldByName(''city'').AsString = ''Oslo'''; "
       "Send(M.FindFirst, M.RecNo, M.FindNext, M.RecNo, M.FindNext, M.RecNo, M.FindPrior, M.RecNo, "
       "M.FindLast, M.RecNo)",
       "-12-1404-12-14"},
      {"M.Filtered := true; Send(M.RecordCount, M.FieldByName('name').AsString, M.Filtered); M.Last;"
       "Send(M.FieldByName('name').AsString)",
       "2bob-1Bo"},
  });
  // Switching the filter off brings back all four records; it hides records and removes none.
  M->SetFiltered(false);
  EXPECT_EQ(M->RecordCount(), 4);
  // Code that fails reaches the filtering operation, which fails at the
  // script's call.
  const std::string failed = S.Run("M.OnFilterRecord := 'Accept := Sender.Nothing'; M.Filtered := true");
  EXPECT_EQ(failed.rfind("! ", 0), 0u) << failed;
  EXPECT_NE(failed.find("NOTHING"), std::string::npos) << failed;
  // Assigning an empty text unbinds the code, and a filter without a handler lets all records
  // through.
  EXPECT_EQ(S.Run("M.OnFilterRecord := ''; M.Filtered := true; Send(M.RecordCount)"), "4");
}

// A null price reads as empty text and as 0, so IsNull is what tells it from a real zero. Writes
// are converted to the field's type: in the integer field 2.6 becomes 3, '12' becomes 12 and true
// reads back as -1, and after Cancel the id is 1 again, which together gives "312-11".
TEST_F(ObjectDataSets, FieldViewsNullAndConversions) {
  RunCases({
      {"M.RecNo := 3; F := M.FieldByName('price'); Send(F.AsFloat, ' ', F.AsInteger, ' ', F.AsString, F.IsNull)",
       "7.25 7 7.250"},
      {"M.RecNo := 2; F := M.FieldByName('price'); Send(F.IsNull, '[', F.AsString, ']', F.AsFloat)", "-1[]0"},
      {"M.RecNo := 2; x := M.FieldByName('price').Value; Send(Type(x))", "129"},
      {"Send(M.FieldByName('id').Value + 1, M.FieldByName('name').Value)", "2Ana"},
      {"M.Edit; F := M.FieldByName('price'); Send(AsString(F, '3.5'), ' ', F.AsFloat); M.Post; Send(' ', F.AsFloat)",
       "3.5 3.5 3.5"},
      {"M.Edit; F := M.FieldByName('id'); Send(AsFloat(F, 2.6), Value(F, '12'), AsBoolean(F, true)); M.Cancel;"
       "Send(F.AsInteger)",
       "312-11"},
      {"M.Edit; M.FieldByName('price').Clear; Send(M.FieldByName('price').IsNull); M.Cancel;"
       "Send(M.FieldByName('price').IsNull)",
       "-10"},
      // The type follows the class: a written type is ignored.
      {"F := M.FieldByName('price'); Send(DataType(F, 99), ' ', F.DataType, ' ', M.Fields(1).DataType, ' ', ftBlob, dtString)",
       "6 6 24 154"},
  });
  EXPECT_TRUE(Says(S.Run("M.Edit; M.FieldByName('id').AsString := 'x'"), "'x' is not a valid integer value"));
  // The run before failed in the middle of an edit, so M is still in edit mode. Without the Cancel
  // this write would be allowed.
  EXPECT_TRUE(Says(S.Run("M.Cancel; M.FieldByName('name').AsString := 'x'"), "People: Dataset not in edit or insert mode"));
}

// Whole numbers keep every digit, and each integer class its own limits.
TEST_F(ObjectDataSets, WholeNumbersWithinTheirFieldsLimits) {
  // A data set of its own, so that the extreme values do not touch the records of M.
  auto* ds = Create<TMemDataSet>(S.Host);
  TField* big = ds->AddField("big", ftLargeint);
  TField* small = ds->AddField("small", ftSmallint);
  ds->Open();
  ds->Append();
  big->SetAsInteger(9007199254740993);  // 2^53 + 1: no double holds it
  EXPECT_EQ(big->AsInteger(), 9007199254740993);
  // The same magnitude goes through the text route, where a detour over a double would change the
  // last digit.
  big->SetAsString("-9007199254740993");
  EXPECT_EQ(big->AsString(), "-9007199254740993");
  // The lowest 16-bit value is accepted, while 32768 is one above the highest, 32767.
  small->SetAsInteger(-32768);
  EXPECT_THROW(small->SetAsInteger(32768), EDatabaseError);
  EXPECT_THROW(small->SetAsString("40000"), EDatabaseError);
  // The two refused writes have left the earlier value in place.
  EXPECT_EQ(small->AsInteger(), -32768);
  ds->Post();
  Expose("D", ds);
  // Value gives the large number in a form the script can compare, whereas AsInteger refuses it
  // below instead of cutting it down.
  EXPECT_EQ(S.Run("Send(D.Fields(0).Value < -9.0E15, ' ', D.Fields(1).AsInteger)"), "-1 -32768");
  EXPECT_TRUE(Says(S.Run("x := D.Fields(0).AsInteger"), "out of the range of a script integer"));
}

// The cases share one growing data set. After the append there are five records, and the insert at
// position 2 makes six, with ids 1, 9, 2, 3, 4, 5. The last case deletes record 6, the appended
// one, and lands on the new last record: five left, number 5, id 4, hence "554".
TEST_F(ObjectDataSets, EditPostCancelInsertDelete) {
  RunCases({
      {"M.Edit; M.FieldByName('name').AsString := 'Zed'; M.Cancel; Send(M.FieldByName('name').AsString)", "Ana"},
      {"M.Edit; M.FieldByName('name').AsString := 'Zed'; M.Post; M.Last; M.First; Send(M.FieldByName('name').AsString)",
       "Zed"},
      {"M.Append; M.FieldByName('id').AsInteger := 5; M.Post; Send(M.RecordCount, M.RecNo, M.FieldByName('name').IsNull)",
       "55-1"},
      {"M.RecNo := 2; M.Insert; M.Fields(0).AsInteger := 9; M.Post; Send(M.RecNo); M.First; M.Next;"
       "Send(M.Fields(0).AsInteger, M.RecordCount)",
       "296"},
      // A pending edit is stored before the data set moves on.
      {"M.Edit; M.Fields(1).AsString := 'Ann'; M.Next; M.Prior; Send(M.Fields(1).AsString)", "Ann"},
      {"M.RecNo := 6; M.Delete; Send(M.RecordCount, M.RecNo, M.Fields(0).AsInteger)", "554"},
  });
}

TEST_F(ObjectDataSets, ErrorsOfTheDataSetAtTheScriptPosition) {
  const std::string outOfRange = S.Run("x := 1;\nF := M.Fields(9)");
  EXPECT_NE(outOfRange.find("List index out of bounds (9)"), std::string::npos) << outOfRange;
  EXPECT_NE(outOfRange.find("2"), std::string::npos) << outOfRange;  // the line
  // EOF has only the reader's pattern.
  const std::string eof = S.Run("Send(EOF(M, 1))");
  EXPECT_EQ(eof.rfind("! ", 0), 0u);
  EXPECT_EQ(S.Run("Send(EOF(M))"), "0");
  // The three refusals happen at different points: an object of the wrong class, a number that is
  // no object and fails the argument check, and a proper data set that is refused because a data
  // set is open.
  EXPECT_TRUE(Says(S.Run("M.Fields(0).DataSet := S"), "No se puede asingar TDataSource a TDataSet"));
  EXPECT_TRUE(Says(S.Run("M.Fields(0).DataSet := 5"), "Bad arguments for function \"DATASET\""));
  EXPECT_TRUE(Says(S.Run("M.Fields(0).DataSet := TMemDataSet.Create(Page)"), "open dataset"));
}

TEST_F(ObjectDataSets, FieldsDefinedAndAttachedByScripts) {
  // The first group, "-1530", is the matching name, size 5, type 3 and not yet active. After one
  // record has been posted the second group shows 1 and active. D has to be closed before G is
  // attached and opened again afterwards; it then has three fields, and the new one is null.
  EXPECT_EQ(S.Run("D := TMemDataSet.Create(Page); AddField(D, 'n', dtInteger); F := AddField(D, 's', dtString, 5);"
                  "Send(Name(D.Fields(1).DataSet) = Name(D), F.Size, D.Fields(0).DataType, D.Active, ' ');"
                  "D.Open; D.Append; D.Fields(0).AsInteger := 3; D.Post; Send(D.RecordCount, D.Active, ' ');"
                  "G := TBooleanField.Create(Page); G.FieldName := 'b'; D.Close; G.DataSet := D; D.Open;"
                  "Send(D.FieldCount, D.Fields(2).IsNull, Name(G.DataSet) = Name(D))"),
            "-1530 1-1 3-1-1");
  // Opening needs at least one field, adding needs a closed data set, and dtVoid is a type that
  // AddField does not take.
  EXPECT_TRUE(Says(S.Run("D := TMemDataSet.Create(Page); D.Open"), "without fields"));
  EXPECT_TRUE(Says(S.Run("AddField(M, 'x', dtInteger)"), "open dataset"));
  EXPECT_TRUE(Says(S.Run("D := TMemDataSet.Create(Page); AddField(D, 'x', dtVoid)"), "AddField needs"));
}

// The output is the values in the order written, with the set losing its brackets. In the second
// case the name field has size 20 and index 1; setting its index to 0 moves it to the front, so
// Fields(0) is then name. The last case switches S on again because its Enabled would otherwise
// stay off.
TEST_F(ObjectDataSets, PublishedPropertiesReadBack) {
  RunCases({
      {"F := M.Fields(1); F.DisplayLabel := 'Who'; F.Required := true; F.Visible := false; F.Alignment := taCenter;"
       "F.DisplayWidth := 7; F.Origin := 'people.name'; F.ProviderFlags := '[pfInKey]';"
       "Send(F.DisplayLabel, F.Required, F.Visible, F.Alignment, F.DisplayWidth, F.Origin, F.ProviderFlags, F.FieldKind)",
       "Who-1027people.namepfInKey0"},
      {"F := M.Fields(1); F.LookupDataSet := M; Send(Name(F.LookupDataSet), F.Size, F.HasConstraints, F.Index);"
       "F.Index := 0; Send(M.Fields(0).FieldName)",
       "People2001name"},
      {"S.AutoEdit := false; S.Enabled := false; Send(S.AutoEdit, S.Enabled, Name(S.DataSet)); S.Enabled := true", "00People"},
  });
}

// Tag serves as a counter. Edit and Cancel are two state changes, so it reaches 2. The next case
// relies on the same handler: with controls disabled twice it stays 0 after the first enable and
// becomes 1, not 2, after the second. For data changes a named field adds 10 and a change without
// one adds 1, giving 11. OnNewRecord runs within Append, so the city is filled before the script
// reads it.
TEST_F(ObjectDataSets, EventsBoundToScriptCode) {
  // OnGetText changes the text a control shows, not the value.
  EXPECT_EQ(S.Run("M.Fields(1).OnGetText := 'if DisplayText then Text := UpperCase(Text) + ''!'''"), "");
  // The host asks for the text after the run has ended, so the bound code has to work outside the
  // run that bound it.
  EXPECT_EQ(M->Fields(1)->DisplayText(), "ANA!");
  EXPECT_EQ(M->Fields(1)->AsString(), "Ana");
  // Data sources hear of state changes; DisableControls nests.
  RunCases({
      {"S.Tag := 0; S.OnStateChange := 'Sender.Tag := Sender.Tag + 1'; M.Edit; M.Cancel; Send(S.Tag)", "2"},
      {"S.Tag := 0; M.DisableControls; M.DisableControls; M.Edit; M.Cancel; M.EnableControls; Send(S.Tag);"
       "M.EnableControls; Send(S.Tag); S.OnStateChange := ''",
       "01"},
      {"S.Tag := 0; S.OnDataChange := 'if Field <> 0 then Sender.Tag := Sender.Tag + 10 else Sender.Tag := Sender.Tag + 1';"
       "M.Edit; M.Fields(1).AsString := 'x'; M.Cancel; Send(S.Tag); S.OnDataChange := ''",
       "11"},
      {"M.Tag := 0; M.BeforePost := 'Sender.Tag := Sender.Tag + 1'; M.Edit; M.Post; Send(M.Tag)", "1"},
      {"M.OnNewRecord := 'Sender.FieldByName(''city'').AsString := ''Quito'''; M.Append;"
       "Send(M.FieldByName('city').AsString); M.Cancel; M.OnNewRecord := ''",
       "Quito"},
  });
  // A failing OnValidate refuses the value and keeps the one before.
  EXPECT_TRUE(Says(S.Run("M.Fields(1).OnValidate := 'if Sender.AsString = '''' then x := Sender.DataSet.Fields(99)';"
                         "M.Edit; M.Fields(1).AsString := 'ok'; M.Fields(1).AsString := ''"),
                   "List index out of bounds (99)"));
  // The empty text was refused by the handler, so the value accepted just before it is still
  // there, in an edit that is still open.
  EXPECT_EQ(M->Fields(1)->AsString(), "ok");
  // Drops the pending ok, so that the next run reads the stored name again.
  M->Cancel();
  EXPECT_EQ(S.Run("M.Fields(1).OnValidate := ''; Send(M.Fields(1).AsString)"), "Ana");
  // A failing BeforePost stops the post; the record is still being edited.
  const std::string failed = S.Run("M.BeforePost := 'x := Sender.Nothing'; M.Edit; M.Post");
  EXPECT_EQ(failed.rfind("! ", 0), 0u);
  // Neither the failed post nor the end of the run cancels the edit; the record keeps its edit
  // state until someone posts or cancels.
  EXPECT_EQ(M->State(), TDataSetState::dsEdit);
}

}  // namespace
}  // namespace tarvel::testing
