// A call node runs the general way the first time and takes a shortcut
// afterwards (while its variables keep their types). Random expressions
// are run in a loop, where passes 2 and 3 take the shortcuts, and each
// pass alone in a fresh engine, where every call runs the general way;
// output and messages must agree.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "script/libs/object_bridge.h"
#include "script_case.h"

namespace tarvel::testing {
namespace {

// Variables set from the pass number k before the expression runs: their
// types stay, their values change (the divisors among them are 0 on one
// pass; h1 lies where object handles do).
constexpr const char* kSetUp =
    "i1 := k * 3 - 6; i2 := k - 3; f1 := k / 4; s1 := 'ab'; s2 := 'b'; b1 := k > 1; a[k - 1] := k * 7; "
    "h1 := 1073741823 + k; ";

// Expressions of a wanted type, with now and then an operand of another
// type, so that some fail the pattern check too.
enum class TWant { Integer, Float, Text, Boolean };

class TExpressionMaker {
public:
  explicit TExpressionMaker(unsigned seed) : Random_(seed) {}

  std::string Make(TWant want, int depth) {
    if (Pick(30) == 0) want = static_cast<TWant>(Pick(4));
    if (depth == 0 || Pick(4) == 0) return Leaf(want);
    switch (want) {
      case TWant::Integer: {
        if (Pick(8) == 0) return "(-" + Make(TWant::Integer, depth - 1) + ")";
        return Binary(TWant::Integer, {"+", "-", "*", "div", "mod", "and", "or", "xor"}, TWant::Integer, depth);
      }
      case TWant::Float:
        return Binary(Pick(2) ? TWant::Float : TWant::Integer, {"+", "-", "*", "/"}, TWant::Float, depth);
      case TWant::Text: return Binary(TWant::Text, {"+"}, TWant::Text, depth);
      case TWant::Boolean:
        switch (Pick(4)) {
          case 0: return "(not " + Make(TWant::Boolean, depth - 1) + ")";
          case 1: return Binary(TWant::Boolean, {"and", "or", "xor", "="}, TWant::Boolean, depth);
          case 2: return Binary(TWant::Text, {"<", ">", "=", "<>"}, TWant::Text, depth);
          default: return Binary(TWant::Integer, {"<", ">", "=", "<>", "<=", ">="}, TWant::Float, depth);
        }
    }
    return Leaf(want);
  }

private:
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(Random_); }

  std::string Binary(TWant left, const std::vector<std::string>& operators, TWant right, int depth) {
    return "(" + Make(left, depth - 1) + " " + operators[Pick(operators.size())] + " " + Make(right, depth - 1) + ")";
  }

  // Mostly variables: operations on constants alone are folded while
  // compiling.
  std::string Leaf(TWant want) {
    static const std::vector<std::vector<std::string>> leaves = {
        {"i1", "i2", "k", "a[k - 1]", "i1", "i2", "7", "-3", "2147483647", "h1", "1073741824"},
        {"f1", "f1", "2.5"},
        {"s1", "s2", "'a'"},
        {"b1", "b1", "true"},
    };
    const std::vector<std::string>& choice = leaves[static_cast<size_t>(want)];
    return choice[Pick(choice.size())];
  }

  std::mt19937 Random_;
};

// The expression stands alone on line 2 in both texts, so that positions
// in messages agree.
std::string LoopText(const std::string& expression) {
  return std::string("SetArray(a, INTEGER, 3); for k := 1 to 3 do begin ") + kSetUp + "Send(\n" + expression +
         "\n, '|') end";
}

std::string OnePassText(const std::string& expression, int k) {
  return "SetArray(a, INTEGER, 3); k := " + std::to_string(k) + "; " + kSetUp + "Send(\n" + expression + "\n, '|')";
}

void CheckShortcutsAgreeWithTheGeneralCall() {
  TExpressionMaker maker(20261215);
  int compileFailures = 0, failedPasses = 0, laterFailures = 0;
  for (int n = 0; n < 600; ++n) {
    const std::string expression = maker.Make(static_cast<TWant>(n % 4), 4);
    SCOPED_TRACE(expression);
    std::string expectedOutput, expectedMessages;
    bool compiled = true;
    TOutcome loop = CompileAndRun(LoopText(expression));
    for (int k = 1; k <= 3 && expectedMessages.empty(); ++k) {
      TOutcome pass = CompileAndRun(OnePassText(expression, k));
      if (pass.Tree.empty()) {
        // Folding constants found the fault while compiling.
        EXPECT_TRUE(loop.Tree.empty());
        EXPECT_EQ(loop.Messages, pass.Messages);
        ++compileFailures;
        compiled = false;
        break;
      }
      expectedOutput += pass.Output;
      expectedMessages = pass.Messages;
      if (!pass.Result) {
        ++failedPasses;
        laterFailures += k > 1;
      }
    }
    if (!compiled) continue;
    ASSERT_FALSE(loop.Tree.empty()) << loop.Messages;
    EXPECT_EQ(loop.Output, expectedOutput);
    EXPECT_EQ(loop.Messages, expectedMessages);
    EXPECT_EQ(loop.Result, expectedMessages.empty());
  }
  // The cases cover failures on the shortcut's passes, and runs that end well.
  EXPECT_GT(laterFailures, 10);
  EXPECT_LT(failedPasses + compileFailures, 400);
}

TEST(RepeatedCalls, ShortcutsAgreeWithTheGeneralCall) { CheckShortcutsAgreeWithTheGeneralCall(); }

// An object bridge classifies integers of the handle range; every other
// value keeps its shortcuts, which must still agree.
TEST(RepeatedCalls, ShortcutsAgreeWithAnObjectBridgeInstalled) {
  TObjectBridge::Instance();
  ASSERT_TRUE(TWebScript().Bridged());
  CheckShortcutsAgreeWithTheGeneralCall();
}

}  // namespace
}  // namespace tarvel::testing
