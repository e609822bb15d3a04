// Compiled programs kept for reuse: a program runs again only where a
// fresh compilation could not have given anything else.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "script/engine/data_item.h"
#include "script/engine/web_script.h"
#include "tests/config/temp_file.h"

namespace tarvel::testing {
namespace {

class compiled_programs : public ::testing::Test {
protected:
  void SetUp() override {
    Engine.SetKeptPrograms(4);
    Engine.SetIncludePath(Folder.Path(""));
    // A function whose every call gives another value.
    auto tick = std::make_unique<TCompFunction>("Tick", tcInteger);
    tick->AddPattern({});
    tick->OnEval = [this](TComponent*, TWebScript*, int, const TArgList&, TValue& result) {
      result = TValue(++Ticks);
    };
    Engine.AddFunction(std::move(tick));
  }

  // Compiles (or reuses) and runs text; the output, or "!" and the first
  // message.
  std::string Serve(const std::string& text) {
    Engine.SetText(text);
    Engine.CompileOrReuse();
    if (Engine.Msgs().HasErrors()) return "!" + Engine.Msgs().Items(0).FormattedText();
    if (!Engine.Execute()) return Engine.GetOutput(0) + "!" + Engine.Msgs().Items(0).FormattedText();
    return Engine.GetOutput(0);
  }

  // How many compilations serving text twice takes.
  uint64_t CompilationsForTwoServes(const std::string& text) {
    const uint64_t before = Engine.CompileCount();
    Serve(text);
    Serve(text);
    return Engine.CompileCount() - before;
  }

  // Writes an include file with the given time stamp.
  void WriteInclude(const std::string& name, const std::string& text, timespec modified) {
    const std::string file = Folder.Write(name + ".vuz", text);
    const timespec times[2] = {modified, modified};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  }

  static timespec SecondsAgo(int seconds) {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    t.tv_sec -= seconds;
    return t;
  }

  TempFolder Folder;
  TWebScript Engine;
  int Ticks = 0;
};

TEST_F(compiled_programs, OnlyCompilationsThatEvaluatedNothingVariableAreReused) {
  struct {
    const char* Text;
    uint64_t Compilations;
  } cases[] = {
      {"x := 1; Send(x)", 1},
      {"const c = 2 + 3 * 4; Send(c, 'a' + 'b', -c)", 1},  // operators folded on constants
      {"const c = Tick; Send(c)", 2},                     // a function called while compiling
      {"y := 1; const c = y; Send(c)", 2},                // a variable read while compiling
      {"Send(1 / 0)", 2},                                 // a folding that failed: nothing to reuse
      {"Send(x; )", 2},                                   // compile errors
  };
  for (const auto& c : cases) EXPECT_EQ(CompilationsForTwoServes(c.Text), c.Compilations) << c.Text;
}

TEST_F(compiled_programs, AFunctionCalledWhileCompilingRunsOnEveryRequest) {
  EXPECT_EQ(Serve("const c = Tick; Send(c)"), "1");
  EXPECT_EQ(Serve("const c = Tick; Send(c)"), "2");
}

// Each run starts as after a fresh compilation: variables undefined, no
// message of the last run.
TEST_F(compiled_programs, AReusedProgramStartsFromAFreshState) {
  const std::string text = "if Type(v) = 129 then Send('new') else Send(v); v := 7; Send(10 div n)";
  const std::string kFirstRun =
      "new!RUNTIME ERROR: Function DIV expects type INTEGER instead of type VAR VOID at argument 2 [line: 1, "
      "column: 65]";
  EXPECT_EQ(Serve(text), kFirstRun);
  EXPECT_EQ(Serve(text), kFirstRun);
  EXPECT_EQ(Engine.CompileCount(), 1u);
  EXPECT_EQ(Engine.Msgs().Count(), 1);
  EXPECT_EQ(Engine.FindDataItem("V")->Type, tcVar | tcInteger);
  Engine.SetText(text);
  Engine.CompileOrReuse();
  EXPECT_EQ(Engine.Msgs().Count(), 0);
  EXPECT_FALSE(Engine.Msgs().HasErrors());
  EXPECT_TRUE(Engine.FindDataItem("V")->IsUndefined());
}

TEST_F(compiled_programs, KeptProgramsAreUsedMostRecentFirst) {
  const char* pages[] = {"Send('a')", "Send('b')", "Send('c')", "Send('d')", "Send('e')"};
  for (const char* p : pages) Serve(p);  // e (installed), d, c, b kept; a dropped
  const uint64_t before = Engine.CompileCount();
  EXPECT_EQ(Serve(pages[1]) + Serve(pages[4]) + Serve(pages[2]), "bec");
  EXPECT_EQ(Engine.CompileCount(), before);
  EXPECT_EQ(Serve(pages[0]), "a");
  EXPECT_EQ(Engine.CompileCount(), before + 1);
  Engine.SetKeptPrograms(0);
  EXPECT_EQ(CompilationsForTwoServes(pages[0]), 2u);
}

// Whatever a compilation read from outside the text compiles the page
// anew once it has changed.
TEST_F(compiled_programs, ChangesUnderTheProgramCompileItAnew) {
  const std::string text = "{$I 'lib'} Send(k, '/', Limit)";
  // An old time stamp is trusted with the size; one as recent as the
  // reading is not, so the content is compared.
  const timespec old = SecondsAgo(10), recent = SecondsAgo(0);
  Engine.SetHostConstant("Limit", TValue(5));
  WriteInclude("lib", "const k = 1;", old);
  EXPECT_EQ(Serve(text), "1/5");
  struct {
    const char* Change;
    std::function<void()> Make;
    const char* Output;
  } changes[] = {
      {"include rewritten, same size and old time", [&] { WriteInclude("lib", "const k = 2;", old); }, "1/5"},
      {"include of another size", [&] { WriteInclude("lib", "const k = 33;", old); }, "33/5"},
      {"include with a recent time", [&] { WriteInclude("lib", "const k = 44;", recent); }, "44/5"},
      {"same size and recent time", [&] { WriteInclude("lib", "const k = 55;", recent); }, "55/5"},
      {"host constant", [&] { Engine.SetHostConstant("Limit", TValue(6)); }, "55/6"},
      {"host constant changed behind the engine", [&] { Engine.FindHostItem("Limit")->SetValue(TValue(7)); },
       "55/7"},
      {"script constant set by the host", [&] { Engine.SetDataItem("K", TValue(0)); }, "55/7"},
      {"variable added by the host", [&] { Engine.SetDataItem("Extra", TValue(0)); }, "55/7"},
  };
  for (const auto& c : changes) {
    c.Make();
    const uint64_t before = Engine.CompileCount();
    EXPECT_EQ(Serve(text), c.Output) << c.Change;
    // Only the first change hides behind its size and old time stamp.
    EXPECT_EQ(Engine.CompileCount() - before, &c == &changes[0] ? 0u : 1u) << c.Change;
  }
  std::filesystem::remove(Folder.Path("lib.vuz"));
  EXPECT_EQ(Serve(text).substr(0, 22), "!Error: Include file \"");
}

// A new function may turn a variable's name into a call.
TEST_F(compiled_programs, AFunctionAddedCompilesAnew) {
  EXPECT_EQ(Serve("Send(Twice)"), "!RUNTIME ERROR: Variable TWICE is not defined. [line: 1, column: 6]");
  auto twice = std::make_unique<TCompFunction>("Twice", tcInteger);
  twice->AddPattern({});
  twice->OnEval = [](TComponent*, TWebScript*, int, const TArgList&, TValue& result) { result = TValue(2); };
  Engine.AddFunction(std::move(twice));
  EXPECT_EQ(Serve("Send(Twice)"), "2");
}

TEST_F(compiled_programs, WatchedEnginesCompileEveryTime) {
  Engine.OnDebug = [](TWebScript*, TExpr*) {};
  EXPECT_EQ(CompilationsForTwoServes("Send(1 + 2)"), 2u);
}

}  // namespace
}  // namespace tarvel::testing
