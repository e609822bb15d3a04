// Host method calls inside the fast form's segments: a page runs as it
// runs through the tree (output, messages with their places, variables),
// also when host code writes output or moves a variable's type between
// the calls of one statement.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "rtl/data/field.h"
#include "rtl/data/mem_dataset.h"
#include "script/engine/data_item.h"
#include "script/engine/fast_code.h"
#include "script/engine/value_convert.h"
#include "tests/script/libs/object_fixture.h"

namespace tarvel::testing {
namespace {

// Programs that mix host calls with variables in every place an argument
// can be: integer and text expressions over I, J and T, the gadget's
// Count, Twice and Caption, output from host code (Shout), a switch to a
// new output (Divert) and, now and then, host code that turns I or T into
// the text 'moved' (Retype), so that operations built for a type meet
// another one.
class THostCallPrograms {
public:
  explicit THostCallPrograms(uint32_t seed) : R_(seed) {}

  std::string Program() {
    std::string p = "G := TGadget.Create(Page); Count(G, 2); I := 3; J := -4; T := 'ab';\n";
    for (int n = 2 + Pick(5); n > 0; --n) p += Statement() + "\n";
    return p;
  }

private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(R_); }

  std::string Int(int d) {
    if (d <= 0) return Pick(2) ? (Pick(2) ? "I" : "J") : std::to_string(Pick(9) - 2);
    switch (Pick(8)) {
      case 0: return "(" + Int(d - 1) + " + " + Int(d - 1) + ")";
      case 1: return "(" + Int(d - 1) + " * " + Int(d - 1) + ")";
      case 2: return "Twice(G, " + Int(d - 1) + ")";
      case 3: return "Count(G)";
      case 4: return "Length(" + Text(d - 1) + ")";
      default: return Int(0);
    }
  }

  std::string Text(int d) {
    if (d <= 0) return Pick(2) ? "T" : "'x'";
    switch (Pick(7)) {
      case 0: return "(" + Text(d - 1) + " + " + Text(d - 1) + ")";
      case 1: return "Caption(G)";
      case 2: return "Shout(G)";
      case 3: return Pick(3) ? "IntToStr(" + Int(d - 1) + ")" : std::string(Pick(2) ? "Retype(G, 'I')" : "Retype(G, 'T')");
      case 4: return Pick(4) ? Text(0) : "Divert(G)";
      default: return Text(0);
    }
  }

  std::string Statement() {
    switch (Pick(8)) {
      case 0: return "I := " + Int(2) + ";";
      case 1: return "J := " + Int(2) + ";";
      case 2: return "T := " + Text(2) + ";";
      case 3: return "Count(G, " + Int(2) + ");";
      case 4: return "Caption(G, " + Text(2) + ");";
      case 5: return "if " + Int(1) + " > " + Int(1) + " then Send(" + Text(1) + ");";
      default: return "Send(" + Text(2) + ", " + Text(1) + ", ' ', " + Int(2) + "); Send(" + Int(1) + ");";
    }
  }

  std::mt19937 R_;
};

class ObjectFastForm : public ::testing::Test {
protected:
  ObjectFastForm() {
    // A page's loop over a query: code, name and price of three rows.
    auto* items = Create<TMemDataSet>(S.Host);
    items->AddField("code", ftInteger);
    items->AddField("name", ftWideString, 20);
    items->AddField("price", ftFloat);
    items->Open();
    const struct {
      int64_t Code;
      const char* Name;
      double Price;
    } rows[] = {{1, "a<b & c", 2.5}, {2, "plain", 10}, {3, "x>y", 0.125}};
    for (const auto& r : rows) {
      items->Append();
      items->Fields(0)->SetAsInteger(r.Code);
      items->Fields(1)->SetAsString(r.Name);
      items->Fields(2)->SetAsFloat(r.Price);
      items->Post();
    }
    S.Engine->SetHostVariable("Rows", TValue(TObjectBridge::Instance().HandOut(items, S.Engine)));
  }

  // What a run leaves: its output, its messages with their places and the
  // script's variables.
  std::string Outcome(bool fast) {
    S.Engine->FastFormEnabled = fast;
    std::string text = S.Engine->Execute() ? "ended\n" : "failed\n";
    for (int i = 0; i < S.Engine->OutputCount(); ++i) text += "output: " + S.Engine->GetOutput(i) + "\n";
    for (int i = 0; i < S.Engine->Msgs().Count(); ++i) text += S.Engine->Msgs().Items(i).FormattedText() + "\n";
    for (int i = 0; i < S.Engine->DataItems().Count(); ++i) {
      const TDataItem& item = *S.Engine->DataItems().At(i);
      // The script's own variables; G's object is new on every run.
      if (typeid(item) != typeid(TVariable) || item.IsGlobal || item.Name == "G") continue;
      text += item.Name + "=" + std::to_string(item.Type) + ":" + ValueToText(item.Value) + "\n";
    }
    return text;
  }

  // Runs page through the tree, then twice in the fast form (built, then
  // reused), and gives the tree's outcome after checking the fast form's
  // against it.
  std::string RunBothWays(const std::string& page) {
    S.Engine->SetText(page);
    S.Engine->Compile();
    EXPECT_FALSE(S.Engine->Msgs().HasErrors()) << page;
    const std::string tree = Outcome(false);
    for (int run = 0; run < 2; ++run) {
      if (S.Engine->Msgs().HasErrors()) S.Engine->Compile();
      EXPECT_EQ(Outcome(true), tree) << "run " << run << " of:\n" << page;
    }
    return tree;
  }

  // The host calls in segments that the last fast run built.
  int HostCallsBuilt() {
    int calls = 0;
    if (TFastProgram* program = S.Engine->RootExpr()->FastForm())
      for (auto& segment : program->Segments)
        if (segment->Built) calls += static_cast<int>(segment->Calls.size());
    return calls;
  }

  TObjectScript S;
};

TEST_F(ObjectFastForm, PagesWithHostCallsRunAsInTheTree) {
  const std::string start = "G := TGadget.Create(Page); Count(G, 3); I := 2; T := 'x';\n";
  struct TCase {
    std::string Page;
    int MinHostCalls;  // in segments, at least (the start has one)
  } cases[] = {
      // The items page's shape: a loop over rows, fields read into
      // variables, replaced texts and one output statement per row.
      {"fCode := Rows.FieldByName('code'); fName := Rows.FieldByName('name'); fPrice := Rows.FieldByName('price');\n"
       "Rows.First;\n"
       "while not Rows.EOF do begin\n"
       "  text := fName.AsString;\n"
       "  text := StringReplace(text, '&', '&amp;', rfReplaceAll);\n"
       "  text := StringReplace(text, '<', '&lt;', rfReplaceAll);\n"
       "  Send('<tr><td>'); Send(fCode.AsString); Send('</td><td>'); Send(text); Send('</td><td>');\n"
       "  Send(fPrice.AsString); Send('</td><td>', fCode.AsInteger * 2); SendLn('</td></tr>');\n"
       "  Rows.Next;\n"
       "end;\n"
       "Send(Rows.RecordCount, ' rows');",
       12},
      {"N := Twice(G, I) + 1; Send(N, ' ', Twice(G, Twice(G, 5)), ' ', Count(G) * I)", 2},
      {"if Count(G) > I then Send('more') else Send('less'); Count(G, 1);"
               "while Count(G) < 4 do Count(G, Count(G) + 1); Send(Count(G))",
       4},
      // Variables read before a host call of the same statement, as the
      // tree reads them: in a sum, in output, in the call's own arguments.
      // Read by a typed operation after a host call, they leave their
      // statement to the tree (the output group, the second assignment).
      {"N := I + Twice(G, I); Send(T, Caption(G), T); Send(Length(T) + Count(G)); S := T + Caption(G) + T;"
       "Send(N, S, Twice(G, I + Count(G)))",
       4},
      // Failures at the host call's place, in an assignment, an output
      // group and a condition.
      {"X := 5; N := Twice(X, 2); Send('not reached')", 0},
      {"Send('a'); Send(Count(G)); Send(Twice(I, 1)); Send('not reached')", 0},
      {"G.Free; while Count(G) > 0 do Send('not reached')", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Page);
    RunBothWays(start + c.Page);
    EXPECT_GE(HostCallsBuilt(), c.MinHostCalls);
  }
  // The first page's output, as a reader expects it.
  const std::string page = RunBothWays(start + cases[0].Page);
  EXPECT_NE(page.find("<tr><td>1</td><td>a&lt;b &amp; c</td><td>2.5</td><td>2</td></tr>\r\n"), std::string::npos)
      << page;
  EXPECT_NE(page.find("3 rows"), std::string::npos) << page;
}

TEST_F(ObjectFastForm, HostCodeBetweenCallsKeepsTheTreesOrder) {
  const std::string start = "G := TGadget.Create(Page); V := 7;\n";
  // Host code that writes output between the statements of one output
  // group, and inside one statement's arguments.
  EXPECT_NE(RunBothWays(start + "Send('a'); Send(Shout(G)); Send('b'); Send('c', Shout(G), 'd')")
                .find("output: a!b!cd\n"),
            std::string::npos);
  // Host code that switches the output: what follows goes to the new one.
  EXPECT_NE(RunBothWays(start + "Send('a'); Send(Divert(G)); Send('b'); Send(Divert(G), 'c')")
                .find("output: a\noutput: b\noutput: c\n"),
            std::string::npos);
  // Host code that writes a variable: whatever the tree read before the
  // call keeps the value it had.
  EXPECT_NE(RunBothWays(start + "Send(V, Retype(G, 'V'), ' ', V)").find("output: 7 moved\n"), std::string::npos);
  EXPECT_NE(RunBothWays(start + "Send(V, Retype(G, 'V'), V, Shout(G))").find("output: !7moved\n"), std::string::npos);
  EXPECT_NE(RunBothWays(start + "Send(PatternOf(G, Retype(G, 'G')))").find("output: 1\n"), std::string::npos);
  EXPECT_NE(RunBothWays(start + "N := V + Length(Retype(G, 'V')); Send(N)").find("output: 7\n"), std::string::npos);
  RunBothWays(start + "N := Length(Retype(G, 'V')) + V; Send(N)");
  // Host code that moves the type of a variable a later call of the same
  // statement reads: that call chooses its pattern again (1: a text).
  EXPECT_NE(RunBothWays(start + "Send(PatternOf(G, V)); Send(Retype(G, 'V'), PatternOf(G, V)); Send(' ', V)")
                .find("output: 01 moved\n"),
            std::string::npos);
}

TEST_F(ObjectFastForm, GeneratedProgramsWithHostCallsRunAsInTheTree) {
  int hostCalls = 0;
  for (uint32_t n = 0; n < 2000; ++n) {
    const std::string program = THostCallPrograms(n).Program();
    SCOPED_TRACE(program);
    RunBothWays(program);
    hostCalls += HostCallsBuilt();
    if (HasFailure()) break;
  }
  // The comparison means little unless segments hold host calls.
  EXPECT_GT(hostCalls, 2000);
}

}  // namespace
}  // namespace tarvel::testing
