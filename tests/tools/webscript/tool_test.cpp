// The command line of bin/webscript: options, standard input, exit
// statuses, and output passed on byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "run_tool.h"

namespace tarvel::testing {
namespace {

TEST(WebscriptTool, ReadsStandardInputAndPassesOutputOnByteForByte) {
  TToolRun run = RunWebscript({"-"}, "Send('a'#13#10'b'#10#0'c'#255); SendLn");
  // The length 10 is explicit because the NUL after the second line feed would otherwise end the
  // string at five bytes. The last CR LF comes from SendLn.
  EXPECT_EQ(run.Out, std::string("a\r\nb\n\0c\xff\r\n", 10));
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Status, 0);
}

TEST(WebscriptTool, ModesReadTheTextDifferently) {
  const std::string page = "A<% if x then %>B<% else %>C<% ; %>D";
  TToolRun asp = RunWebscript({"--mode", "asp", "--dump-tree", "-"}, page);
  // Only the tree is dumped, so x needs no value. Text outside the <% %> marks has become SEND
  // calls, and those between the parts of the "if" are its branches.
  EXPECT_EQ(asp.Out, "SCRIPT(SEND('A'), IF(X, SEND('B'), SEND('C')), SCRIPT(), SEND('D'#13#10))\n");
  EXPECT_EQ(asp.Status, 0);
  TToolRun comment = RunWebscript({"--mode=comment", "-"}, "<i><!--= 6 * 7 /--></i>");
  EXPECT_EQ(comment.Out, "<i>42</i>\r\n");
  // In normal mode the same page is script code: a lone name, then "<".
  TToolRun normal = RunWebscript({"-"}, page);
  // Column 1 is the lone A, column 2 the "<" where a semicolon should stand.
  EXPECT_EQ(normal.Err, "Error: Invalid Instruction. [line: 1, column: 1]\nError: \";\" expected. [line: 1, column: 2]\n");
  EXPECT_EQ(normal.Status, 1);
}

TEST(WebscriptTool, IncludePathOption) {
  TToolRun run = RunWebscript({"--include-path", "nowhere", "-"}, "{$I 'lib'}");
  // The name has no extension, so the message shows .vuz added, and column 5 is the opening quote
  // of 'lib'. The include is resolved while compiling, hence status 1.
  EXPECT_EQ(run.Err, "Error: Include file \"nowhere/lib.vuz\" not found! [line: 1, column: 5]\n");
  EXPECT_EQ(run.Status, 1);
}

TEST(WebscriptTool, NamesThatClimbOutOfTheIncludeFolderAreRefused) {
  TToolRun run = RunWebscript({"-"}, "{$I '../etc/passwd'}");
  EXPECT_EQ(run.Err, "Error: You can't use \"..\\\" in a filename!\n");
  EXPECT_EQ(run.Status, 1);
}

TEST(WebscriptTool, BadCommandLinesAndFilesExitWithThree) {
  struct TCase {
    std::vector<std::string> Args;
    std::string FirstLine;
  };
  // Each row is one bad command line and the first line expected on standard error. "1G" shows
  // that digits followed by other text are refused, and a lone "--timeout" fails on its missing
  // value before the missing file is noticed.
  const TCase cases[] = {
      {{}, "webscript: no script file given (use - for standard input)"},
      {{"--mode", "html", "-"}, "webscript: unknown mode \"html\" (normal, asp or comment)"},
      {{"--timeout", "soon", "-"}, "webscript: --timeout needs a whole number of seconds, not \"soon\""},
      {{"--timeout"}, "webscript: --timeout needs a value"},
      {{"--max-memory", "1G", "-"}, "webscript: --max-memory needs a whole number of megabytes, not \"1G\""},
      {{"--fast", "-"}, "webscript: unknown option \"--fast\""},
      {{"a.ws", "b.ws"}, "webscript: more than one script file given"},
      {{"/nonexistent/a.ws"}, "webscript: cannot read \"/nonexistent/a.ws\": No such file or directory"},
      {{"/"}, "webscript: \"/\" is a folder, not a script file"},
  };
  for (const TCase& c : cases) {
    TToolRun run = RunWebscript(c.Args);
    EXPECT_EQ(run.Status, 3) << c.FirstLine;
    // Only the first line is compared whole; the usage text after it is merely looked for, so its
    // wording can change without touching the rows.
    EXPECT_EQ(run.Err.substr(0, run.Err.find('\n')), c.FirstLine);
    EXPECT_NE(run.Err.find("usage: webscript"), std::string::npos) << c.FirstLine;
    EXPECT_EQ(run.Out, "");
  }
}

TEST(WebscriptTool, HelpGoesToStandardOutput) {
  TToolRun run = RunWebscript({"--help"});
  EXPECT_EQ(run.Status, 0);
  // No file is given here: --help lifts that requirement.
  EXPECT_TRUE(run.Out.starts_with("usage: webscript [--mode normal|asp|comment]")) << run.Out;
}

TEST(WebscriptTool, UtilityAndFileLibrariesAreAttachedUnlessLeftOut) {
  TToolRun with = RunWebscript({"-"}, "Send(Sqrt(16.0))");
  EXPECT_EQ(with.Out, "4");
  EXPECT_EQ(with.Status, 0);
  TToolRun without = RunWebscript({"--no-libs", "-"}, "Send(Sqrt(16.0))");
  // Column 10 is the parenthesis after Sqrt. An unknown function is a compilation error, so
  // nothing runs and the status is 1, not 2.
  EXPECT_EQ(without.Err, "Error: Function SQRT not found [line: 1, column: 10]\n");
  EXPECT_EQ(without.Status, 1);
}

TEST(WebscriptTool, ObjectsOptionGivesTheObjectLibrariesAndPage) {
  // The component is named 'X' but looked up as 'x', so the lookup has to ignore case. Free(Page)
  // comes last because it is meant to fail, after Send has already produced output.
  const char* script = "c := TComponent.Create(Page); Name(c, 'X'); Send(Name(FindComponent(Page, 'x')));"
                       "Free(Page)";
  TToolRun with = RunWebscript({"--objects", "-"}, script);
  // Output sent before the failure still arrives, because the runner writes output 0 even when
  // Execute fails.
  EXPECT_EQ(with.Out, "X");
  EXPECT_NE(with.Err.find("The object Page belongs to the server"), std::string::npos) << with.Err;
  EXPECT_EQ(with.Status, 2);
  TToolRun without = RunWebscript({"-"}, script);
  // Column 17 is where Create starts, after "c := TComponent.".
  EXPECT_EQ(without.Err, "Error: Function CREATE is not defined [line: 1, column: 17]\n");
  EXPECT_EQ(without.Status, 1);
}

}  // namespace
}  // namespace tarvel::testing
