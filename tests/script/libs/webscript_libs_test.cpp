// bin/webscript attaches both libraries unless --no-libs; the script's
// folder is the include folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "tests/config/temp_file.h"
#include "tests/support/build_paths.h"

namespace tarvel::testing {
namespace {

// The tests start the built webscript program as a child process and judge it by exit status and
// by its output, into which error output is merged. Each writes its script to a temporary folder
// first.
struct TRun {
  int Status;
  std::string Out;
};

TRun RunTool(const std::string& args) {
  TRun run{-1, ""};
  FILE* p = popen((BuildDir() + "/bin/webscript " + args + " 2>&1").c_str(), "r");
  if (!p) return run;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) run.Out.append(buf, n);
  int status = pclose(p);
  // An end by signal has no exit code and stays -1, which no test takes for success.
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(WebscriptLibs, ScriptsReachBothLibraries) {
  TempFolder folder;
  // The second open names '../out.txt' yet reads the file just created: the climbing part does not
  // lead out of the script's folder.
  folder.Write("page.ws",
               "h := fCreate('out.txt'); fWriteLn(h, Round(2.5), ' ', Format('a=%d, b=%d!', 1)); fClose(h);\n"
               "h := fOpen('../out.txt'); Send(fReadLn(h), '|', extractfileext('x.tar.gz'))\n");
  TRun run = RunTool(folder.Path("page.ws"));
  EXPECT_EQ(run.Status, 0) << run.Out;
  EXPECT_EQ(run.Out, "2 a=1, b=|.gz");
  EXPECT_EQ(folder.Read("out.txt"), "2 a=1, b=\r\n");
}

TEST(WebscriptLibs, NoLibsLeavesThemOut) {
  TempFolder folder;
  folder.Write("page.ws", "Send(Round(2.5))");
  TRun run = RunTool("--no-libs " + folder.Path("page.ws"));
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Out.find("Function ROUND not found"), std::string::npos) << run.Out;
}

}  // namespace
}  // namespace tarvel::testing
