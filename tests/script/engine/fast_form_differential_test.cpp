// The fast form against the tree: generated programs run both ways must
// give the same outputs, messages (text and position), ending and final
// variables. A run of the fast form is repeated, so a program's fast form
// is also checked when it is reused.
//
// TARVEL_DIFF_PROGRAMS and TARVEL_DIFF_SEED change how many programs run
// and from which seed (bench/script/differential.sh runs many more).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "script/engine/control_flow.h"
#include "script/engine/data_item.h"
#include "script/engine/fast_code.h"
#include "script/engine/value_convert.h"
#include "script/engine/web_script.h"
#include "script/libs/standard_libs.h"

namespace tarvel::testing {
namespace {

int EnvNumber(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// Programs of the shapes pages use: loops nested up to three deep,
// conditionals, integer, float, text and Boolean expressions, a 2-D integer
// array and a text array, the library functions of values and a generic
// call, and now and then a failure: an index out of bounds, a division by
// zero, an overflow, a variable of the wrong type or not yet assigned.
class TProgramGenerator {
public:
  explicit TProgramGenerator(uint32_t seed) : R_(seed) {}

  std::string Program() {
    std::string p;
    const char* inits[] = {"I0 := 3;",       "I1 := -7;",     "I2 := 100;",   "F0 := 1.5;",
                           "F1 := -0.25;",   "S0 := 'ab';",   "S1 := 'xyz';", "B0 := true;",
                           "SetArray(A, INTEGER, 3, 4);", "SetArray(T, STRING, 4);"};
    // Now and then a variable stays unassigned.
    for (const char* init : inits)
      if (!Chance(1)) p += std::string(init) + "\n";
    for (int n = 2 + Pick(6); n > 0; --n) p += Statement(3) + "\n";
    return p;
  }

private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(R_); }
  bool Chance(int percent) { return Pick(100) < percent; }
  template <size_t N>
  const char* One(const char* const (&options)[N]) {
    return options[Pick(int(N))];
  }

  std::string Index(int bound) {
    if (Chance(90)) return std::to_string(Pick(bound));
    return Chance(50) ? "(I0 mod " + std::to_string(bound + Pick(2)) + ")" : std::to_string(Pick(bound + 2) - 1);
  }

  std::string Counter() {
    // The counters of the loops around this place: defined and small.
    if (Counters_.empty()) return "I0";
    return Counters_[size_t(Pick(int(Counters_.size())))];
  }

  std::string Int(int d) {
    if (d <= 0 || Chance(35)) {
      switch (Pick(9)) {
        case 0: return One({"0", "1", "2", "3", "7", "-5", "1000", "65536", "2147483000"});
        case 1: case 2: return One({"I0", "I1", "I2"});
        case 3: return "A[" + Index(3) + ", " + Index(4) + "]";
        case 4: return "length(" + Str(d - 1) + ")";
        case 5: return "Pos('b', " + Str(d - 1) + ")";
        case 6: return Counter();
        default: return std::to_string(Pick(20));
      }
    }
    if (Chance(8)) return "-(" + Int(d - 1) + ")";
    return "(" + Int(d - 1) + " " + One({"+", "-", "*", "div", "mod", "+", "-"}) + " " + Int(d - 1) + ")";
  }

  std::string Float(int d) {
    if (d <= 0 || Chance(35)) {
      switch (Pick(4)) {
        case 0: return One({"1.5", "0.5", "-2.25", "0.0", "1000000.5"});
        case 1: return One({"F0", "F1"});
        default: return Int(0);
      }
    }
    return "(" + Float(d - 1) + " " + One({"+", "-", "*", "/"}) + " " + Float(d - 1) + ")";
  }

  std::string Str(int d) {
    if (d <= 0 || Chance(40)) {
      switch (Pick(6)) {
        case 0: return One({"'ab'", "''", "'q'", "'b'"});
        case 1: case 2: return One({"S0", "S1"});
        case 3: return "T[" + Index(4) + "]";
        case 4: return "IntToStr(" + Int(d - 1) + ")";
        default: return "Copy(" + Str(d - 1) + ", " + Int(0) + ", 2)";
      }
    }
    return "(" + Str(d - 1) + " + " + Str(d - 1) + ")";
  }

  std::string Bool(int d) {
    const char* relation = One({"<", ">", "=", "<>", "<=", ">="});
    switch (d <= 0 ? Pick(4) : Pick(8)) {
      case 0: return "(" + Int(d - 1) + " " + relation + " " + Int(d - 1) + ")";
      case 1: return "(" + Str(d - 1) + " " + relation + " " + Str(d - 1) + ")";
      case 2: return "(" + Float(d - 1) + " " + relation + " " + Float(d - 1) + ")";
      case 3: return One({"B0", "true", "false"});
      case 4: return "not " + Bool(d - 1);
      default: return "(" + Bool(d - 1) + " " + One({"and", "or", "xor"}) + " " + Bool(d - 1) + ")";
    }
  }

  std::string Block(int d) {
    std::string b = "begin ";
    for (int n = 1 + Pick(3); n > 0; --n) b += Statement(d) + " ";
    return b + "end";
  }

  std::string Loop(int d, int kind) {
    const std::string w = "W" + std::to_string(Loops_);
    const std::string limit = std::to_string(1 + Pick(5));
    ++Loops_;
    Counters_.push_back(w);
    std::string s;
    if (kind == 0) {
      s = w + " := 0; while (" + w + " < " + limit + ") and " + Bool(1) + " do begin " + w + " := " + w + " + 1; " +
          Block(d - 1) + " end;";
    } else if (kind == 1) {
      s = w + " := 0; repeat " + w + " := " + w + " + 1; " + Block(d - 1) + " until (" + w + " >= " + limit +
          ") or " + Bool(1) + ";";
    } else {
      const bool down = Chance(30);
      s = "for " + w + " := " + std::to_string(down ? 4 : Pick(3)) + (down ? " downto " : " to ") +
          std::to_string(down ? Pick(3) : 1 + Pick(4)) + " do " + Block(d - 1) + ";";
    }
    Counters_.pop_back();
    --Loops_;
    return s;
  }

  std::string Statement(int d) {
    const int choice = d <= 0 ? Pick(6) : Pick(12);
    switch (choice) {
      case 0: return std::string(One({"I0", "I1", "I2"})) + " := " + Int(2) + ";";
      case 1: return std::string(One({"F0", "F1"})) + " := " + Float(2) + ";";
      case 2: return std::string(One({"S0", "S1"})) + " := " + Str(2) + ";";
      case 3: {
        if (Chance(50)) return "A[" + Index(3) + ", " + Index(4) + "] := " + Int(2) + ";";
        if (Chance(50)) return "S0 := S0 + " + Str(1) + ";";
        return "T[" + Index(4) + "] := " + Str(2) + ";";
      }
      case 4: return std::string(One({"Send(", "SendLn("})) + Int(1) + ", ' ', " + Str(1) + ", ' ', " + Float(1) + ");";
      case 5: {
        switch (Pick(6)) {
          case 0: return "B0 := " + Bool(2) + ";";
          case 1: return std::string(One({"inc(I0);", "dec(I1);"}));
          case 2: return "inc(I2, " + Int(1) + ");";
          case 3: return "I1 := length(S1) + " + Int(1) + ";";
          case 4: return Loops_ > 0 ? std::string(One({"if ", "if not "})) + Bool(1) + " then " +
                                          One({"break;", "continue;"})
                                    : "Send(" + Counter() + ");";
          default:
            // A failure of type, now and then.
            return Chance(20) ? std::string(One({"I0 := S0;", "S1 := 1.5;", "F0 := 'x';", "B0 := 1;"}))
                              : "Send(B0);";
        }
      }
      case 6: case 7: return "if " + Bool(2) + " then " + Block(d - 1) + (Chance(50) ? " else " + Block(d - 1) : "") + ";";
      case 8: case 9: case 10: return Loops_ < 4 ? Loop(d, Pick(3)) : "Send(1);";
      default: return Chance(10) ? "exit;" : "SendLn(S0, S1);";
    }
  }

  std::mt19937 R_;
  int Loops_ = 0;
  std::vector<std::string> Counters_;
};

// What a run leaves that anyone could see.
struct TOutcome {
  std::string Ending;
  std::vector<std::string> Outputs, Messages, Variables;
  bool operator==(const TOutcome&) const = default;
};

std::string ValueText(const TValue& v) {
  if (!v.IsArray()) return std::to_string(int(v.Kind())) + ":" + ValueToText(v);
  std::string text = "[";
  for (size_t i = 0; i < v.AsArray().ElementCount(); ++i) text += ValueText(v.AsArray().Element(i)) + ",";
  return text + "]";
}

std::string PositionText(const TMsg& m) {
  auto* script = dynamic_cast<const TScriptMsg*>(&m);
  if (!script) return "";
  const TSourcePos& p = script->Pos;
  return " @" + std::to_string(p.CharIndex) + "/" + std::to_string(p.Line) + ":" + std::to_string(p.Column);
}

// positions: false for a run whose failure depends on timing (time-out,
// stop), where only the texts are compared.
TOutcome RunOnce(TWebScript& engine, bool fast, bool positions = true) {
  engine.FastFormEnabled = fast;
  TOutcome o;
  try {
    o.Ending = engine.Execute() ? "ended" : "failed";
  } catch (const EBreak&) {
    o.Ending = "break";
  } catch (const EContinue&) {
    o.Ending = "continue";
  } catch (const std::exception& x) {
    o.Ending = std::string("raised ") + x.what();
  }
  for (int i = 0; i < engine.OutputCount(); ++i) o.Outputs.push_back(engine.GetOutput(i));
  for (int i = 0; i < engine.Msgs().Count(); ++i) {
    const TMsg& m = engine.Msgs().Items(i);
    o.Messages.push_back(m.Text + (positions ? PositionText(m) : ""));
  }
  if (!positions) return o;
  for (int i = 0; i < engine.DataItems().Count(); ++i) {
    const TDataItem& item = *engine.DataItems().At(i);
    o.Variables.push_back(item.Name + "=" + std::to_string(item.Type) + "/" + ValueText(item.Value));
  }
  return o;
}

std::string Describe(const TOutcome& o) {
  std::string text = "ending: " + o.Ending + "\n";
  for (auto& s : o.Outputs) text += "output: " + s + "\n";
  for (auto& s : o.Messages) text += "message: " + s + "\n";
  for (auto& s : o.Variables) text += "variable: " + s + "\n";
  return text;
}

class FastFormTest : public ::testing::Test {
protected:
  FastFormTest() {
    AttachStandardLibs(&E, E);
    // Texts that double in a loop meet the cap soon, both ways alike.
    E.SetMaxMemory(1 << 16);
  }
  // Compiles text; false with compilation errors.
  bool Compile(const std::string& text) {
    E.SetText(text);
    E.Compile();
    return !E.Msgs().HasErrors();
  }
  TWebScript E;
};

TEST_F(FastFormTest, GeneratedProgramsRunAsInTheTree) {
  const int programs = EnvNumber("TARVEL_DIFF_PROGRAMS", 3000);
  const int seed = EnvNumber("TARVEL_DIFF_SEED", 1);
  int compiled = 0, failed = 0, segments = 0, built = 0;
  for (int n = 0; n < programs; ++n) {
    TProgramGenerator generator(uint32_t(seed) * 100003u + uint32_t(n));
    const std::string text = generator.Program();
    // The compiler folds constant operands, and a failing one (a
    // division by zero) is a compilation error: such a program has no run.
    if (!Compile(text)) continue;
    ++compiled;
    const TOutcome tree = RunOnce(E, false);
    failed += tree.Ending != "ended";
    // A run that failed leaves its message, and the next run must compile
    // anew; one that did not runs the same fast form twice.
    ASSERT_TRUE(Compile(text));
    const TOutcome fast = RunOnce(E, true);
    ASSERT_EQ(Describe(fast), Describe(tree)) << "program " << n << ":\n" << text;
    if (TFastProgram* program = E.RootExpr()->FastForm()) {
      for (auto& segment : program->Segments) {
        if (segment->Builds == 0) continue;  // never reached
        ++segments;
        built += segment->Built;
      }
    }
    if (!E.Msgs().HasErrors())
      ASSERT_EQ(Describe(RunOnce(E, true)), Describe(tree)) << "program " << n << " run again:\n" << text;
  }
  // The generator must reach both endings, or the comparison proves little.
  EXPECT_GT(compiled, programs * 3 / 4);
  // Most statements and conditions ran in the fast form, not the tree.
  EXPECT_GT(built, segments / 2) << built << " of " << segments;
  std::printf("%d programs compiled, %d failed at run time; %d of %d statements and conditions reached ran in the fast form\n",
              compiled, failed, built, segments);
  EXPECT_GT(failed, programs / 20);
  EXPECT_LT(failed, programs * 3 / 4);
}

// Failures on a later pass of a loop, where a segment built on the first
// pass meets other values; and a variable that changes its type between
// two runs of the same program (a host variable).
TEST_F(FastFormTest, FailuresOnALaterPassAsInTheTree) {
  const char* programs[] = {
      "i := 2147483640; while true do i := i + 1;",
      "i := 5; while i > -3 do begin Send(10 div i); i := i - 1 end;",
      "i := 5; while i > -3 do begin Send(10 mod i); i := i - 1 end;",
      "f := 1.0; i := 3; while i >= 0 do begin f := f / i; i := i - 1 end;",
      "SetArray(a, INTEGER, 4); for i := 0 to 9 do a[i] := i;",
      "SetArray(a, INTEGER, 4); s := 0; for i := 0 to 9 do s := s + a[i];",
      "s := ''; for i := 1 to 5 do begin s := s + IntToStr(i); if i = 3 then s := 1 end;",
      "x := 0; for i := 1 to 3 do begin if i = 2 then y := x; x := y + i; end;",
      "for i := 2147483646 to 2147483647 do Send(i);",
      "for i := -2147483647 downto (-2147483647 - 1) do Send(i);",
      "i := 0; while i < 3 do begin i := i + 1; Send(break) end; Send(i);",
      "i := 0; repeat i := i + 1; if i = 2 then continue; Send(i) until i > 3;",
      "for i := 1 to 3 do begin for j := 1 to 3 do begin if j = 2 then break; Send(i, j) end end;",
      "b := true; i := 0; while b do begin i := i + 1; if i > 3 then break end; Send(i);",
      "i := 1; for i := i to 3 do Send(i);",
      "s := 'a'; s := s + s; s := s + s; Send(s, length(s));",
      "break;",
      "x := 1; x := x - 1.5;",
      "SetArray(a, FLOAT, 2, 2); a[1, 1] := 2; f := a[1, 1] * 1.5; Send(f, a[0, 2]);",
      // Output statements in a row run together: one failing on a later
      // pass keeps what those before it sent; one that cannot run fast
      // yet (an undefined variable) leaves the others fast.
      "for i := 1 to 4 do begin Send('a', i); Send(10 div (3 - i)); SendLn('b') end;",
      "for i := 1 to 3 do begin if i = 3 then u := 'x'; Send('-'); Send(u); Send(i * i) end;",
      "SetArray(a, INTEGER, 2); Send('x'); SendLn(1.5); Send(a); Send('y');",
  };
  for (const char* text : programs) {
    ASSERT_TRUE(Compile(text)) << text;
    const TOutcome tree = RunOnce(E, false);
    ASSERT_TRUE(Compile(text));
    EXPECT_EQ(Describe(RunOnce(E, true)), Describe(tree)) << text;
  }
  // A host variable may change its type between two runs of one program.
  E.SetHostVariable("H", THostValue(int32_t{1}));
  ASSERT_TRUE(Compile("x := 0; for i := 1 to 3 do x := x + H; Send(x);"));
  const TOutcome integer = RunOnce(E, true);
  EXPECT_EQ(integer.Outputs, std::vector<std::string>{"3"});
  E.SetHostVariable("H", THostValue(std::string("a")));
  const TOutcome tree = RunOnce(E, false);
  ASSERT_TRUE(Compile("x := 0; for i := 1 to 3 do x := x + H; Send(x);"));
  EXPECT_EQ(Describe(RunOnce(E, true)), Describe(tree));
}

// The moment a time-out or a stop strikes depends on timing: the message
// and the ending must agree.
TEST_F(FastFormTest, TimeoutAndStopEndTheFastFormAsTheTree) {
  const char* endless = "i := 0; s := ''; while true do begin i := i + 1; if i > 100 then i := 0; end;";
  ASSERT_TRUE(Compile(endless));
  E.SetTimeout(1);
  const TOutcome tree = RunOnce(E, false, false);
  ASSERT_TRUE(Compile(endless));
  EXPECT_EQ(Describe(RunOnce(E, true, false)), Describe(tree));
  E.SetTimeout(0);
  for (bool fast : {false, true}) {
    ASSERT_TRUE(Compile(endless));
    std::thread stopper([&] {
      while (!E.Running()) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      E.RequestStop();
    });
    const TOutcome o = RunOnce(E, fast, false);
    stopper.join();
    EXPECT_EQ(o.Ending, "failed") << fast;
    EXPECT_EQ(o.Messages, std::vector<std::string>{"Script stopped."}) << fast;
  }
}

}  // namespace
}  // namespace tarvel::testing
