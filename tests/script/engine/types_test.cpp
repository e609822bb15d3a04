#include "script/engine/types.h"

#include <gtest/gtest.h>

#include "script/engine/script_errors.h"

namespace tarvel {
namespace {

TEST(TypeText, NamesBaseBitsInOrderWithModifiersAround) {
  const std::pair<TTypeCode, const char*> cases[] = {
      {0, ""},
      {tcVoid, "VOID"},
      {12, "INTEGER/FLOAT"},
      {2 | 4, "INTEGER/BOOLEAN"},
      {tcAll, "VOID/INTEGER/FLOAT/STRING/BOOLEAN/OBJECT/CLASS"},
      {1663, "FUNC VOID/INTEGER/FLOAT/STRING/BOOLEAN/OBJECT/CLASS OPEN"},
      {388, "ARRAY VAR INTEGER"},
      {tcArray | tcVar | tcFunc | tcString | tcOpen, "ARRAY VAR FUNC STRING OPEN"},
      {129, "VAR VOID"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(TypeText(code), text) << code;
}

TEST(Compatible, NeedsASharedBaseBitAndEveryModifierOfTheParameter) {
  struct Case {
    TTypeCode Param, Arg;
    bool Fits;
    TTypeCode Effective;
  };
  const Case cases[] = {
      {12, 132, true, 4},           // an INTEGER variable fits INTEGER/FLOAT, handed over by value
      {140, 4, false, 0},           // a constant does not fit a VAR parameter
      {140, 132, true, 132},        // a variable does, and keeps its VAR bit
      {1663, 516, true, 516},       // FUNC ALL OPEN takes a call unevaluated
      {127, 516, true, 4},          // ALL takes the call's value
      {382, 388, true, 260},        // an array element where only ARRAY is asked: no VAR
      {16, 4, false, 0},
      {tcOpen | 4, 4, true, 4},     // the OPEN bit of the parameter does not count
      {4, tcOpen | 4, true, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Compatible(c.Param, c.Arg), c.Fits) << c.Param << " / " << c.Arg;
    if (c.Fits) {
      EXPECT_EQ(EffectiveType(c.Param, c.Arg), c.Effective) << c.Param << " / " << c.Arg;
    }
  }
}

TEST(TTypes, GetSetAndAsText) {
  TTypes t{12, 16 | tcOpen};
  EXPECT_EQ(t.AsText(), "(INTEGER/FLOAT, STRING OPEN)");
  EXPECT_EQ(TTypes().AsText(), "()");
  EXPECT_EQ(t.Get(5), tcVoid);
  EXPECT_EQ(t.Get(-1), tcVoid);
  t.Set(7, 4);
  t.Set(1, 2);
  EXPECT_EQ(t, (TTypes{12, 2}));
  t.Add(8);
  EXPECT_EQ(t.Count(), 3);
  EXPECT_EQ(TTypes(2), (TTypes{0, 0}));
}

struct TMatchCase {
  TTypes Pattern;
  TTypes Args;
  bool Matches;
  TTypes Effective;  // when it matches
};

class MatchTest : public ::testing::TestWithParam<TMatchCase> {};

TEST_P(MatchTest, WalksArgumentsAgainstThePattern) {
  const TMatchCase& c = GetParam();
  TTypes effective(c.Args.Count());
  EXPECT_EQ(c.Pattern.Match(c.Args, effective), c.Matches) << c.Pattern.AsText() << " " << c.Args.AsText();
  if (c.Matches) {
    EXPECT_EQ(effective, c.Effective);
  }
}

constexpr TTypeCode IntOpen = tcInteger | tcOpen;
INSTANTIATE_TEST_SUITE_P(Cases, MatchTest, ::testing::Values(
    TMatchCase{{4, IntOpen}, {4}, true, {4}},
    TMatchCase{{4, IntOpen}, {4, 4}, true, {4, 4}},
    TMatchCase{{4, IntOpen}, {4, 4, 4, 4, 4}, true, {4, 4, 4, 4, 4}},
    TMatchCase{{4, IntOpen}, {}, false, {}},
    TMatchCase{{IntOpen, 16}, {4}, false, {}},           // the STRING parameter is left
    TMatchCase{{IntOpen, 16}, {4, 4, 16}, true, {4, 4, 16}},
    TMatchCase{{IntOpen, 16}, {16}, true, {16}},          // OPEN takes none, the next one fits
    TMatchCase{{4, 16}, {4, 16, 4}, false, {}},           // too many
    TMatchCase{{4, 16}, {4, 4}, false, {}},
    TMatchCase{{IntOpen, 16 | tcOpen, 2}, {4, 2}, false, {}},  // only the next parameter is tried
    TMatchCase{{}, {}, true, {}},
    TMatchCase{{1663}, {516, 514}, true, {516, 514}},
    TMatchCase{{1663}, {132}, false, {}},  // a variable is no FUNC argument
    TMatchCase{{255, 127}, {132, 516}, true, {132, 4}}));

struct TCheckCase {
  TTypes Pattern;
  TTypes Args;
  std::string Message;  // empty: passes
};

class CheckArgsTest : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(CheckArgsTest, FailsWithThePreciseMessage) {
  const TCheckCase& c = GetParam();
  TTypes effective(c.Args.Count());
  std::string message;
  try {
    c.Pattern.CheckArgs("F", c.Args, effective);
  } catch (const ERTE& e) {
    message = e.what();
  }
  EXPECT_EQ(message, c.Message);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckArgsTest, ::testing::Values(
    TCheckCase{{4, 16}, {4, 4}, "Function F expects type STRING instead of type INTEGER at argument 2"},
    TCheckCase{{4, 16}, {4, 16, 4}, "Too many arguments for function F!"},
    TCheckCase{{4, 16}, {4}, "Not enough arguments for function F (1 instead of 2)."},
    TCheckCase{{4, IntOpen}, {}, "Not enough arguments for function F (0 instead of 2)."},
    TCheckCase{{4, 1151}, {16, 4}, "Function F expects type INTEGER instead of type STRING at argument 1"},
    // Past an OPEN parameter, later OPEN ones are tried in turn.
    TCheckCase{{IntOpen, 16 | tcOpen, 2}, {4, 2}, ""},
    TCheckCase{{IntOpen, 16 | tcOpen, 8}, {4, 2},
               "Function F expects type FLOAT instead of type BOOLEAN at argument 2"},
    TCheckCase{{IntOpen, 16 | tcOpen}, {4, 2},
               "Function F expects type STRING OPEN instead of type BOOLEAN at argument 2"},
    TCheckCase{{IntOpen, 16}, {4}, "Not enough arguments for function F (1 instead of 2)."},
    TCheckCase{{140}, {4}, "Function F expects type VAR INTEGER/FLOAT instead of type INTEGER at argument 1"},
    TCheckCase{{4, IntOpen}, {4, 4, 4}, ""}));

TEST(CheckArgs, FillsEffectiveTypesLikeMatch) {
  TTypes pattern{255, 127}, args{132, 516}, effective(2);
  pattern.CheckArgs("SET", args, effective);
  EXPECT_EQ(effective, (TTypes{132, 4}));
}

}  // namespace
}  // namespace tarvel
