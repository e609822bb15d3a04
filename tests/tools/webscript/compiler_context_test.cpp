// The compiler in its surroundings: host data items beside functions of
// the same name, and include files read from the include folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "script/engine/script_errors.h"
#include "script_case.h"

namespace tarvel::testing {
namespace {

namespace fs = std::filesystem;

// The tests compile small scripts through CompileAndRun and compare the expression tree, the
// messages or the output it returns. The first group settles which meaning a name gets when host
// items, functions and script constants share it; the second resolves include directives against a
// temporary folder. Where a test compiles several times in one engine, it also shows what carries
// over from one compilation to the next.
TEST(CompilerNames, DataItemBesideFunctionOfTheSameName) {
  TWebScript engine;
  engine.SetHostVariable("AddOutput", THostValue(int32_t{7}));
  EXPECT_EQ(CompileAndRun(engine, "x := addoutput", tmNormal, false).Tree, "SCRIPT(SET(X, ADDOUTPUT))");
  EXPECT_EQ(CompileAndRun(engine, "addoutput", tmNormal, false).Tree, "SCRIPT(ADDOUTPUT())");
  // With "(" the name is the function's.
  EXPECT_EQ(CompileAndRun(engine, "x := addoutput()", tmNormal, false).Tree, "SCRIPT(SET(X, ADDOUTPUT()))");
  // A name that is no function but is followed by "(" is refused.
  EXPECT_EQ(CompileAndRun(engine, "x := foo()", tmNormal, false).Messages,
            "Error: Function FOO not found [line: 1, column: 9]");
  // Both meanings in one statement: the bare name gives the host variable's 7, the call gives the
  // function's result 1.
  TOutcome o = CompileAndRun(engine, "Send(addoutput, ' ', addoutput())");
  EXPECT_EQ(o.Output, "7 1");
}

// Constants are folded, so the tree shows the value and not the name. The third compilation yields
// 3.5 again, which proves that the script's own constant ended with its compilation.
TEST(CompilerNames, ScriptConstantHidesHostItemForOneCompilation) {
  TWebScript engine;
  engine.SetHostConstant("PI", THostValue(3.5));
  EXPECT_EQ(CompileAndRun(engine, "x := pi", tmNormal, false).Tree, "SCRIPT(SET(X, 3.5))");
  EXPECT_EQ(CompileAndRun(engine, "const pi = 3; x := pi", tmNormal, false).Tree, "SCRIPT(SET(X, 3))");
  EXPECT_EQ(CompileAndRun(engine, "x := pi", tmNormal, false).Tree, "SCRIPT(SET(X, 3.5))");
}

// The tree holds the result 1 where a call would stand, so the function ran before the tree was
// finished.
TEST(CompilerNames, ConstantDeclarationCallsItsFunctionsWhileCompiling) {
  TWebScript engine;
  TOutcome o = CompileAndRun(engine, "const n = AddOutput; Send(n)", tmNormal, false);
  EXPECT_EQ(o.Tree, "SCRIPT(SEND(1))");
  EXPECT_EQ(engine.OutputCount(), 2);
}

// Gives each test an empty include folder and an engine that looks there.
class IncludeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    Folder = fs::temp_directory_path() / ("webscript_include_" + std::to_string(::getpid()));
    fs::create_directories(Folder);
    Engine.SetIncludePath(Folder.string());
  }
  void TearDown() override { fs::remove_all(Folder); }

  // Binary mode keeps "\r\n" as written, and the temporary stream closes the file at the end of
  // the statement, before anything compiles it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(Folder / name, std::ios::binary) << text; }
  std::string Path(const std::string& name) const { return (Folder / name).string(); }

  fs::path Folder;
  TWebScript Engine;
};

// The extension .vuz is added when missing, even after another one: 'lib.txt' finds lib.txt.vuz.
// Each included file becomes a nested SCRIPT node at the place of its directive.
TEST_F(IncludeTest, IncludedFileCompilesInPlace) {
  Write("lib.vuz", "x := 1; y := 2");
  Write("lib.txt.vuz", "z := 3");
  EXPECT_EQ(CompileAndRun(Engine, "{$I 'lib'} Send(x); {$INCLUDE 'lib.txt'}", tmNormal, false).Tree,
            "SCRIPT(SCRIPT(SET(X, 1), SET(Y, 2)), SEND(X), SCRIPT(SET(Z, 3)))");
  EXPECT_EQ(CompileAndRun(Engine, "{$i 'lib.vuz'}; Send(y)").Output, "2");
}

// The directive stands inside a script block, yet the included file starts out as page text with
// its own <%= %> parts.
TEST_F(IncludeTest, IncludedFileIsReadInTheMainTextsMode) {
  Write("head.vuz", "<h1><%= t %></h1>");
  TOutcome o = CompileAndRun(Engine, "<% t := 'T'; {$I 'head'} %><p>", tmHtmlASP);
  EXPECT_EQ(o.Output, "<h1>T</h1>\r\n<p>\r\n");
}

// Line, column and file refer to the innermost file: column 5 is the ":=" on the second line of
// inner.vuz. Rewriting that file and compiling again picks up the new text.
TEST_F(IncludeTest, IncludesNestAndReportTheirOwnFile) {
  Write("outer.vuz", "{$I 'inner'}\r\nSend('o')");
  Write("inner.vuz", "Send('i');\r\n  x := ");
  EXPECT_EQ(CompileAndRun(Engine, "{$I 'outer'}").Messages,
            "Error: Expression expected. [line: 2, column: 5, file: " + Path("inner.vuz") + "]");
  Write("inner.vuz", "Send('i')");
  EXPECT_EQ(CompileAndRun(Engine, "{$I 'outer'}").Output, "io");
}

// The first message points at the file name, the second at the ":=" in column 15 of the same text.
TEST_F(IncludeTest, MissingFileIsAnErrorAfterWhichCompilingGoesOn) {
  TOutcome o = CompileAndRun(Engine, "{$I 'nope'} x := ", tmNormal, false);
  EXPECT_EQ(o.Messages, "Error: Include file \"" + Path("nope.vuz") + "\" not found! [line: 1, column: 5]\n"
                        "Error: Expression expected. [line: 1, column: 15]");
  EXPECT_EQ(CompileAndRun(Engine, "{$I 'nope'", tmNormal, false).Messages,
            "Error: Include file \"" + Path("nope.vuz") + "\" not found! [line: 1, column: 5]\n"
            "Error: \"}\" expected [line: 1, column: 5]");
}

// Both slash styles count, and 'a/../../secret' is refused because it ends one level above the
// folder. Unlike a missing file, this throws out of Compile and leaves no tree.
TEST_F(IncludeTest, NamesThatClimbOutOfTheFolderAreRefused) {
  for (const char* script : {"{$I '..\\secret'}", "{$I 'a/../../secret'}"}) {
    Engine.SetText(script);
    EXPECT_THROW(Engine.Compile(), ERTE) << script;
    EXPECT_EQ(Engine.RootExpr(), nullptr);
  }
}

// The nesting limit is what ends the recursion; it yields one message, placed at the closing brace
// in column 11 of loop.vuz.
TEST_F(IncludeTest, FileIncludingItselfIsStopped) {
  Write("loop.vuz", "{$I 'loop'}");
  TOutcome o = CompileAndRun(Engine, "{$I 'loop'}", tmNormal, false);
  EXPECT_EQ(o.Messages, "Error: Include files nested too deeply (more than 32 levels) [line: 1, column: 11, file: " +
                            Path("loop.vuz") + "]");
}

}  // namespace
}  // namespace tarvel::testing
