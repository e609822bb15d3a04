// Handles as scripts see them, through the file library: a closed handle's
// slot is given out again, closing twice does nothing, and using a closed
// or unknown handle is a run-time error at the call.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "script/libs/standard_libs.h"
#include "script_case.h"

namespace tarvel::testing {
namespace {

namespace fs = std::filesystem;

class HandleTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(Folder);
    Engine.SetIncludePath(Folder.string());
    AttachStandardLibs(&Engine, Engine);
  }
  void TearDown() override { fs::remove_all(Folder); }

  const fs::path Folder = fs::temp_directory_path() / ("webscript_handles_" + std::to_string(::getpid()));
  TWebScript Engine;
};

TEST_F(HandleTest, SlotsAreReusedAndClosedHandlesRefused) {
  TOutcome o = CompileAndRun(Engine,
                             "h := fCreate('a.txt'); fWriteLn(h, 'one', 2); fClose(h);\r\n"
                             "h := fOpen('a.txt'); Send(h, ':', fReadLn(h)); fClose(h); fClose(h);\r\n"
                             "Send(fReadLn(h))");
  EXPECT_EQ(o.Output, "0:one2");
  EXPECT_EQ(o.Messages, "RUNTIME ERROR: Handle Closed. [line: 3, column: 6]");
  EXPECT_FALSE(o.Result);
  // Closing a handle that was never given out is the list's own index error.
  EXPECT_EQ(CompileAndRun(Engine, "fClose(7)").Messages, "RUNTIME ERROR: List index out of bounds (7) [line: 1, column: 1]");
  EXPECT_EQ(CompileAndRun(Engine, "Send(fReadLn(7))").Messages, "RUNTIME ERROR: Invalid Handle. [line: 1, column: 6]");
}

}  // namespace
}  // namespace tarvel::testing
