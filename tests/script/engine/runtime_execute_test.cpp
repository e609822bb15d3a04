// Running a tree: Execute's steps, the checks before every call, control
// flow that leaves Execute, outputs, handles and host data items.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "runtime_tree_builder.h"
#include "script/engine/control_flow.h"
#include "script/engine/script_errors.h"

namespace tarvel::testing {
namespace {

class ExecuteTest : public ::testing::Test {
protected:
  TWebScript E;
  // Declared after E, because the builder is made from the engine and has to go before it.
  TTreeBuilder B{E};

  std::unique_ptr<TExpr> Forever() { return B.Call("WHILE", B.Const(true), B.Call("SET", B.Var("X"), B.Const(1))); }
  // Endless loops, with a body that calls something and with none at all.
  std::vector<std::pair<const char*, std::function<std::unique_ptr<TExpr>()>>> EndlessLoops() {
    // Functions and not trees, since Run uses up the tree it gets. The two empty loops have no
    // call node inside them, so a stop or timeout test made only before calls would never be
    // reached there; the loops have to test for themselves.
    return {{"while with a body", [this] { return Forever(); }},
            {"empty while", [this] { return B.Call("WHILE", B.Const(true)); }},
            {"empty repeat", [this] { return B.Call("REPEAT", B.Const(false)); }}};
  }
};

TEST_F(ExecuteTest, TimeoutEndsAnEndlessLoop) {
  E.SetTimeout(1);
  for (auto& [name, loop] : EndlessLoops()) {
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(B.Run(loop())) << name;
    // Only the lower bound is checked, so a slow machine does not fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << name;
    EXPECT_EQ(B.LastMessage(), "The timeout interval of 1 second(s) elapsed!") << name;
    EXPECT_FALSE(E.Running()) << name;
  }
}

TEST_F(ExecuteTest, StopRequestedFromAnotherThread) {
  for (auto& [name, loop] : EndlessLoops()) {
    std::thread stopper([&] {
      while (!E.Running()) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      E.RequestStop();
    });
    EXPECT_FALSE(B.Run(loop())) << name;
    // Needed in each round: destroying a std::thread that was not joined ends the program.
    stopper.join();
    EXPECT_EQ(B.LastMessage(), "Script stopped.") << name;
    // The next run starts afresh.
    EXPECT_TRUE(B.Run(B.Call("SEND", B.Const("again")))) << name;
  }
}

// Every message is recorded once, at the innermost call node, with its
// position.
TEST_F(ExecuteTest, FailureIsRecordedOnceAtTheInnermostCall) {
  auto div = B.Call("DIV", B.Const(1), B.Const(0));
  // Copied now, because div is moved into the tree below.
  TSourcePos at = div->Pos;
  EXPECT_FALSE(B.Run(B.Call("SEND", B.Call("+", B.Const(1), std::move(div)))));
  // The failure passes through DIV, + and SEND on its way out, yet only DIV may record it; with
  // one record per node there would be several.
  ASSERT_EQ(E.Msgs().Count(), 1);
  auto& msg = dynamic_cast<TRuntimeMsg&>(E.Msgs().Items(0));
  EXPECT_EQ(msg.Pos, at);
  EXPECT_EQ(msg.FormattedText(), "RUNTIME ERROR: Division by zero [line: " + std::to_string(at.Line) + ", column: 1]");
}

TEST_F(ExecuteTest, ScriptWithErrorsDoesNotRun) {
  E.SetCompiledTree(B.Call("SCRIPT", B.Call("SEND", B.Const("x"))));
  // The error in the list alone holds Execute back, although a tree is set. Execute then adds its
  // own message, which is the last one.
  E.Msgs().AddError(TSourcePos{1, 1, 1, 0}, "Invalid Instruction.");
  EXPECT_FALSE(E.Execute());
  EXPECT_EQ(B.LastMessage(), "Script compiled with errors. Can't execute!");
  EXPECT_EQ(E.GetOutput(0), "");
}

TEST_F(ExecuteTest, ExecuteWhileRunningReturnsFalse) {
  // Starts as true, so a false shows that the hook ran and the inner Execute refused. The outer
  // run goes on and still sends "x".
  bool inner = true;
  E.OnDebug = [&](TWebScript* sender, TExpr*) { inner = sender->Execute(); };
  EXPECT_TRUE(B.Run(B.Call("SEND", B.Const("x"))));
  EXPECT_FALSE(inner);
  EXPECT_EQ(E.GetOutput(0), "x");
}

TEST_F(ExecuteTest, DebugHookSeesEveryCallNode) {
  std::vector<std::string> calls;
  E.OnDebug = [&](TWebScript*, TExpr* e) { calls.push_back(e->Name); };
  EXPECT_FALSE(B.Run(B.Call("SEND", B.Call("+", B.Const(1), B.Const(2)), B.Var("X"))));
  // The hook comes before the arguments are worked out, so SEND is listed before +. Constants and
  // variables are not calls, and SEND is listed although X is undefined and the run fails.
  EXPECT_EQ(calls, (std::vector<std::string>{"SCRIPT", "SEND", "+"}));
}

TEST_F(ExecuteTest, VarChangeSeesOldAndNewValuesButNotElements) {
  std::vector<std::string> changes;
  E.OnVarChange = [&](TWebScript*, TDataItem* item, const TValue& old, const TValue& now) {
    changes.push_back(item->Name + ":" + PrintLiteral(old) + ">" + PrintLiteral(now));
  };
  ASSERT_TRUE(B.Run(B.Call("SET", B.Var("X"), B.Const(1)), B.Call("INC", B.Var("X")),
                    B.Call("SETARRAY", B.Var("A"), B.Const(4), B.Const(2)),
                    B.Call("SET", B.Elem("A", B.Const(0)), B.Const(5))))
      << B.Messages();
  // Creating the array reports the whole value once, while the later write of 5 into A[0] reports
  // nothing.
  EXPECT_EQ(changes, (std::vector<std::string>{"X:EMPTY>1", "X:1>2", "A:EMPTY>[0, 0]"}));
}

TEST_F(ExecuteTest, ExitForwardBreakAndContinue) {
  EXPECT_TRUE(B.Run(B.Call("SEND", B.Const("a")), B.Call("EXIT"), B.Call("SEND", B.Const("b"))));
  EXPECT_EQ(E.GetOutput(0), "a");

  auto forward = B.Call("FORWARD", B.Const("x"));
  TSourcePos at = forward->Pos;
  try {
    B.Run(std::move(forward));
    FAIL() << "forward did not leave Execute";
  } catch (const EForward& x) {
    EXPECT_EQ(x.Message, "x");
    EXPECT_EQ(x.Pos, at);
  }
  // Leaving by an exception must still reset the running state, or the next Execute would return
  // false.
  EXPECT_FALSE(E.Running());
  // With no loop around them to catch these, they come out of Execute to the caller.
  EXPECT_THROW(B.Run(B.Call("BREAK")), EBreak);
  EXPECT_THROW(B.Run(B.Call("CONTINUE")), EContinue);
  EXPECT_FALSE(E.Running());
}

TEST_F(ExecuteTest, EachRunStartsWithOneEmptyOutput) {
  auto statements = [&] {
    // ADDOUTPUT returns 1, which becomes the active output, so "one" goes there while "zero" stays
    // in output 0.
    return B.Call("BEGIN", B.Call("SETACTIVEOUTPUT", B.Call("ADDOUTPUT")), B.Call("SEND", B.Const("one")));
  };
  ASSERT_TRUE(B.Run(B.Call("SEND", B.Const("zero")), statements()));
  EXPECT_EQ(E.OutputCount(), 2);
  EXPECT_EQ(E.GetOutput(1), "one");
  ASSERT_TRUE(B.Run(B.Call("SEND", B.Const("again"))));
  EXPECT_EQ(E.OutputCount(), 1);
  EXPECT_EQ(E.ActiveOutputIndex(), 0);
  EXPECT_EQ(E.GetOutput(0), "again");
  EXPECT_THROW(E.GetOutput(1), ERTE);
}

TEST_F(ExecuteTest, ScriptVariablesAreClearedHostItemsKept) {
  E.SetHostVariable("H", int32_t{7});
  // The item is shared with the list of data items, so what the script writes to H is still there
  // in the next run.
  E.DataItems().InsertShared(E.FindHostItem("H"));
  // SEND reads X before the SET that follows, so this run fails.
  E.SetCompiledTree(B.Call("SCRIPT", B.Call("SEND", B.Var("H"), B.Var("X")), B.Call("SET", B.Var("X"), B.Const(1))));
  EXPECT_FALSE(E.Execute());
  E.SetCompiledTree(B.Call("SCRIPT", B.Call("SET", B.Var("X"), B.Const(1)), B.Call("SET", B.Var("H"), B.Const(8))));
  ASSERT_TRUE(E.Execute());
  // Two calls, so that H is already written when X fails. The run before set X, and it must be
  // undefined again here.
  E.SetCompiledTree(B.Call("SCRIPT", B.Call("SEND", B.Var("H")), B.Call("SEND", B.Var("X"))));
  EXPECT_FALSE(E.Execute());
  EXPECT_EQ(E.GetOutput(0), "8");
  EXPECT_EQ(B.LastMessage(), "Variable X is not defined.");
}

TEST_F(ExecuteTest, ReleasingVariablesAfterARunFreesTheirValuesAndKeepsHostItems) {
  E.SetHostVariable("H", int32_t{7});
  E.DataItems().InsertShared(E.FindHostItem("H"));
  E.SetCompiledTree(B.Call("SCRIPT", B.Call("SET", B.Var("X"), B.Const(std::string(100000, 'x')))));
  ASSERT_TRUE(E.Execute());
  // Values outlive the run, so the host can read them. ReleaseVariables then drops the value but
  // leaves the item itself in place.
  EXPECT_EQ(E.FindDataItem("X")->Value.AsString().size(), 100000u);
  E.ReleaseVariables();
  EXPECT_TRUE(E.FindDataItem("X")->IsUndefined());
  EXPECT_EQ(E.FindHostItem("H")->Value.AsInteger(), 7);
}

TEST_F(ExecuteTest, HostItemsChangeCompiledStateAndCannotBeRemovedWhileRunning) {
  E.SetCompiledTree(B.Call("SCRIPT"));
  E.SetHostConstant("PI", 3.14);
  EXPECT_FALSE(E.Compiled());
  E.SetCompiledTree(B.Call("SCRIPT", B.Call("SEND", B.Const(1))));
  E.OnDebug = [&](TWebScript* s, TExpr*) {
    // Both calls have no effect during a run: PI is still found afterwards.
    s->RemoveHostItem("PI");
    s->ClearHostItems();
  };
  ASSERT_TRUE(E.Execute());
  EXPECT_NE(E.FindHostItem("PI"), nullptr);
  E.OnDebug = nullptr;
  try {
    E.RemoveHostItem("NOPE");
    FAIL();
  } catch (const Exception& x) {
    EXPECT_STREQ(x.what(), "No Variable defined with this name: \"NOPE\"");
  }
  // Host items are found without regard to letter case.
  E.RemoveHostItem("pi");
  EXPECT_EQ(E.FindHostItem("PI"), nullptr);
  EXPECT_EQ(E.HostItemCount(), 0);
}

// A data item may share its name with a function: a variable node reads
// the item, a call node calls the function.
TEST_F(ExecuteTest, DataItemBesideFunctionOfTheSameName) {
  ASSERT_TRUE(B.Run(B.Call("SET", B.Var("ADDOUTPUT"), B.Const(5)),
                    B.Call("SEND", B.Var("ADDOUTPUT"), B.Call("ADDOUTPUT"))));
  // The 5 comes from the item and the 1 from the call, which returns the index of the new output.
  EXPECT_EQ(E.GetOutput(0), "51");
}

TEST(BridgeHooks, ReleasedAfterEveryRunDiscardedWithTheEngine) {
  // Static, so that the lambdas reach the counters without a capture. They are set to 0 by hand
  // because a static keeps its value if the test is repeated in the same process.
  static int released, discarded;
  released = discarded = 0;
  TScriptBridgeHooks hooks;
  hooks.ReleaseScriptObjects = [](TWebScript*) { ++released; };
  hooks.DiscardScriptBindings = [](TWebScript*) { ++discarded; };
  // The pointer refers to a local, so it has to be taken back before the test ends, but only after
  // the engine is gone, or the discard would not be counted.
  SetScriptBridgeHooks(&hooks);
  {
    TWebScript e;
    TTreeBuilder b(e);
    EXPECT_TRUE(b.Run());
    // A failed run releases the script objects too, hence 2.
    EXPECT_FALSE(b.Run(b.Call("SEND", b.Var("U"))));
    EXPECT_EQ(released, 2);
    EXPECT_EQ(discarded, 0);
  }
  SetScriptBridgeHooks(nullptr);
  EXPECT_EQ(discarded, 1);
}

// Shows in a flag of the test whether the object still exists, which makes the moment the engine
// frees it visible.
class TTracked : public TwsObject {
public:
  explicit TTracked(bool& alive, bool autoFree) : Alive(alive) {
    Alive = true;
    AutoFree = autoFree;
  }
  ~TTracked() override { Alive = false; }
  bool& Alive;
};

TEST_F(ExecuteTest, HandlesReuseSlotsAndAutoFreeAtRunEnd) {
  bool kept = false, freed = false, other = false;
  EXPECT_EQ(E.AddHandle(std::make_unique<TTracked>(kept, false)), 0);
  EXPECT_EQ(E.AddHandle(std::make_unique<TTracked>(freed, true)), 1);
  E.CloseHandle(0);
  EXPECT_FALSE(kept);
  // Closing handle 0 emptied its slot, and the next AddHandle fills that slot before the list
  // grows.
  EXPECT_EQ(E.AddHandle(std::make_unique<TTracked>(kept, false)), 0);
  // The end of the run frees the object in slot 1, which has AutoFree set, and leaves slot 0
  // alone.
  ASSERT_TRUE(B.Run());
  EXPECT_TRUE(kept);
  EXPECT_FALSE(freed);
  E.CloseHandle(1);  // an empty slot: nothing happens
  try {
    // Slot 1 exists but is empty; index 2 was never given out and gets a different message.
    E.GetHandle(1);
    FAIL();
  } catch (const ERTE& x) {
    EXPECT_STREQ(x.what(), "Handle Closed.");
  }
  try {
    E.GetHandle(2);
    FAIL();
  } catch (const ERTE& x) {
    EXPECT_STREQ(x.what(), "Invalid Handle.");
  }
  // Past the end of the list CloseHandle fails, unlike for an empty slot.
  EXPECT_THROW(E.CloseHandle(5), EStringListError);
  EXPECT_EQ(E.AddHandle(std::make_unique<TTracked>(other, false)), 1);
}

TEST_F(ExecuteTest, SendFileFromTheIncludeFolder) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("runtime_sendfile_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The length is given because the text holds a zero byte, and binary mode keeps \r\n as it is.
  // The temporary stream closes at the end of the statement, so the file is complete before
  // SENDFILE reads it.
  std::ofstream(dir / "part.txt", std::ios::binary) << std::string("A\0B\r\n", 5);
  E.SetIncludePath(dir.string());
  ASSERT_TRUE(B.Run(B.Call("SENDFILE", B.Const("part.txt")))) << B.Messages();
  EXPECT_EQ(E.GetOutput(0), std::string("A\0B\r\n", 5));
  EXPECT_FALSE(B.Run(B.Call("SENDFILE", B.Const("../etc/passwd"))));
  EXPECT_EQ(B.LastMessage(), "You can't use \"..\\\" in a filename!");
  // A backslash after the dots is refused just like the slash above.
  EXPECT_FALSE(B.Run(B.Call("SENDFILE", B.Const("..\\x"))));
  EXPECT_EQ(B.LastMessage(), "You can't use \"..\\\" in a filename!");
  EXPECT_FALSE(B.Run(B.Call("SENDFILE", B.Const("missing.txt"))));
  EXPECT_EQ(B.LastMessage().rfind("Cannot open file", 0), 0u) << B.LastMessage();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tarvel::testing
