/*
 * Checks the message list that the script engine reports into: the text each kind of message gets,
 * the error flag, and what Clear throws away. The fixture registers two modules, and the ids it
 * gets back go into positions, which later turn into the file name in the text. Some add calls
 * only store a message, while others store it and then raise EScriptError, so a test has to catch
 * the exception before it looks at the list.
 */
#include "script/engine/msgs.h"

#include <gtest/gtest.h>

#include "script/engine/script_errors.h"

namespace tarvel {
namespace {

class MsgsTest : public ::testing::Test {
protected:
  void SetUp() override {
    main_ = msgs_.RegisterModule(kMainModuleName);
    lib_ = msgs_.RegisterModule("lib.vuz");
  }
  TSourcePos At(int line, int column, int module) { return TSourcePos{10, line, column, module}; }

  TMsgs msgs_;
  int main_ = -1, lib_ = -1;
};

TEST_F(MsgsTest, FormatsEachClassWithItsLabelAndPosition) {
  msgs_.AddInfo("Plugin Title: x");
  msgs_.AddWarning(At(1, 2, main_), "Plugin \"P\" is not loaded!");
  // A position in the main module prints line and column only; one in lib.vuz also names the file.
  msgs_.AddError(At(3, 7, lib_), "Name expected");
  EXPECT_THROW(msgs_.AddRuntime(At(12, 5, main_), "Division by zero"), EScriptError);
  EXPECT_THROW(msgs_.AddStop(At(4, 1, lib_), "THEN expected."), EScriptError);
  EXPECT_THROW(msgs_.AddFailure("Script compiled with errors. Can't execute!"), EScriptError);

  std::vector<std::string> texts;
  for (int i = 0; i < msgs_.Count(); ++i) texts.push_back(msgs_.Items(i).FormattedText());
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Plugin Title: x",
                       "Warning: Plugin \"P\" is not loaded! [line: 1, column: 2]",
                       "Error: Name expected [line: 3, column: 7, file: lib.vuz]",
                       "RUNTIME ERROR: Division by zero [line: 12, column: 5]",
                       "Error: THEN expected. [line: 4, column: 1, file: lib.vuz]",
                       "Script compiled with errors. Can't execute!",
                   }));
  EXPECT_EQ(msgs_.Items(3).PlainText(), "Division by zero");
}

TEST_F(MsgsTest, ErrorsSetTheFlagAndAllAreCounted) {
  msgs_.AddWarning(At(1, 1, main_), "w");
  EXPECT_FALSE(msgs_.HasErrors()) << "a warning alone is no error";
  msgs_.AddInfo("i");
  EXPECT_FALSE(msgs_.HasErrors());
  msgs_.AddError(At(1, 1, main_), "first");
  msgs_.AddError(At(2, 1, main_), "second");
  EXPECT_TRUE(msgs_.HasErrors());
  EXPECT_EQ(msgs_.Count(), 4);
}

TEST_F(MsgsTest, RaisingAddsRecordTheirMessageFirst) {
  // The unary plus turns each lambda into a plain function pointer, so that all have the same type
  // and can stand in one list. Each gets a new TMsgs, so Count must be 1.
  for (auto add : {+[](TMsgs& m) { m.AddStop({}, "s"); }, +[](TMsgs& m) { m.AddRuntime({}, "r"); },
                   +[](TMsgs& m) { m.AddFailure("f"); }}) {
    TMsgs msgs;
    EXPECT_THROW(add(msgs), EScriptError);
    EXPECT_EQ(msgs.Count(), 1);
    EXPECT_TRUE(msgs.HasErrors());
  }
}

TEST_F(MsgsTest, ClearResetsMessagesModulesAndFlag) {
  msgs_.AddError(At(1, 1, lib_), "e");
  msgs_.Clear();
  EXPECT_EQ(msgs_.Count(), 0);
  EXPECT_FALSE(msgs_.HasErrors());
  EXPECT_EQ(msgs_.ModuleCount(), 0);
  // Module ids start at 0 again, so ids taken before Clear no longer fit.
  EXPECT_EQ(msgs_.RegisterModule("again"), 0);
}

TEST_F(MsgsTest, ItemsOutsideTheListFail) {
  msgs_.AddInfo("only");
  EXPECT_THROW(msgs_.Items(1), EStringListError);
  EXPECT_THROW(msgs_.Items(-1), EStringListError);
}

TEST_F(MsgsTest, UnknownModuleFormatsWithoutFileName) {
  // No module was registered as 99; the line and column are still printed.
  msgs_.AddError(At(2, 3, 99), "e");
  EXPECT_EQ(msgs_.Items(0).FormattedText(), "Error: e [line: 2, column: 3]");
}

}  // namespace
}  // namespace tarvel
