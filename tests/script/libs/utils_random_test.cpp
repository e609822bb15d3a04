// The shared random generator, OneWay, and the library's life in an
// engine.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "script/libs/one_way.h"
#include "script/libs/random_state.h"
#include "tests/script/libs/concurrent_draws.h"
#include "tests/script/libs/lib_script.h"

namespace tarvel::testing {
namespace {

// Scripts seed and draw from the generator, and the results are compared with states worked out in
// C++, with repeated runs, with sample statistics and with the clock. The generator state lies
// outside any engine: RandomState::Current sees what a script's RandSeed and Random left behind,
// so tests that expect a certain sequence seed it first. The last tests cover the OneWay digest
// and what attaching and detaching the library does to an engine's functions and constants.
TEST(UtilsRandom, DrawsFollowTheLinearCongruentialState) {
  TLibScript s;
  uint32_t first = NextRandomState(7), second = NextRandomState(first);
  // The state is scaled by taking the high half of a 64-bit product, which gives 0 to 999; a state
  // of 2^31 would give 500. A 32-bit product would lose that half.
  uint64_t below = (uint64_t{first} * 1000) >> 32;
  EXPECT_EQ(s.Run("RandSeed(7); Send(Random(1000))"), std::to_string(below));
  EXPECT_EQ(RandomState::Current(), first);
  s.Run("RandSeed(7); x := Random(1000); y := Random");
  // Without a limit the state is divided by 2^32, so the result is at least 0 and below 1.
  EXPECT_DOUBLE_EQ(ValueToFloat(s.Engine.FindDataItem("Y")->Value), second / 4294967296.0);
  EXPECT_EQ(s.Run("x := Random(1000); Send(Type(x))"), "136");  // whole, but a FLOAT
}

TEST(UtilsRandom, RandSeedRepeatsTheSequence) {
  TLibScript s;
  const char* script = "RandSeed(12345); for i := 1 to 5 do Send(Random(1000000), ' ', Random, ' ', RandG(0.0, 1.0), ';')";
  std::string first = s.Run(script);
  EXPECT_EQ(s.Run(script), first);
  EXPECT_NE(s.Run("RandSeed(12346); for i := 1 to 5 do Send(Random(1000000), ' ', Random, ' ', RandG(0.0, 1.0), ';')"),
            first);
}

// The fixed seed makes the sample repeatable. With 4000 draws the standard error of the mean is
// about 2 / 63 = 0.03, so the tolerance of 0.15 leaves ample room.
TEST(UtilsRandom, RandGIsCentredOnTheMean) {
  TLibScript s;
  s.Run("RandSeed(99); sum := 0.0; sq := 0.0; for i := 1 to 4000 do begin x := RandG(5.0, 2.0); "
        "sum := sum + x; sq := sq + x * x end");
  double sum = ValueToFloat(s.Engine.FindDataItem("SUM")->Value), sq = ValueToFloat(s.Engine.FindDataItem("SQ")->Value);
  double mean = sum / 4000, deviation = std::sqrt(sq / 4000 - mean * mean);
  EXPECT_NEAR(mean, 5.0, 0.15);
  EXPECT_NEAR(deviation, 2.0, 0.15);
}

TEST(UtilsRandom, RandomizeSeedsWithMillisecondsSinceUtcMidnight) {
  using namespace std::chrono;
  // Milliseconds within the current UTC day, taken before and after the script so that the seed
  // must lie between them.
  auto ms = [] { return duration_cast<milliseconds>(system_clock::now().time_since_epoch() % days(1)).count(); };
  TLibScript s;
  auto before = ms();
  s.Run("Randomize");
  auto after = ms();
  // At midnight the count drops back to 0, and no seed could then lie between the two readings.
  if (after < before) GTEST_SKIP() << "midnight passed during the test";
  EXPECT_GE(RandomState::Current(), uint32_t(before));
  EXPECT_LE(RandomState::Current(), uint32_t(after));
}

// Eight threads draw at once: every state of the sequence is drawn exactly
// once, none lost and none repeated.
TEST(UtilsRandom, ConcurrentDrawsNeitherLoseNorRepeat) { EXPECT_TRUE(DrawsAreExactlyTheSequence(2024, 8, 20000)); }

TEST(UtilsOneWay, StableSixteenHexDigitsCutAt255Characters) {
  TLibScript s;
  std::string r = s.Eval("OneWay('hello')");
  EXPECT_EQ(r, "658651A07D65000B");  // fixed by the table: results must stay recognisable
  EXPECT_EQ(s.Eval("OneWay('hello')"), r);
  EXPECT_NE(s.Eval("OneWay('hellp')"), r);
  EXPECT_EQ(OneWay(""), "0000000000000000");
  std::string a254(254, 'a');
  EXPECT_EQ(OneWay(a254 + "bx"), OneWay(a254 + "by"));   // differ after the 255th character
  EXPECT_NE(OneWay(a254 + "x"), OneWay(a254 + "y"));     // differ at the 255th
}

TEST(UtilsLibAttach, AddsFunctionsAndConstantsAndTakesThemAway) {
  TWebScript engine;
  int builtins = engine.Functions().Count();
  auto* lib = Create<TwsUtilsLib>(nullptr);
  lib->SetScript(&engine);
  // The 48 has to change with the number of functions the library registers.
  EXPECT_EQ(engine.Functions().Count(), builtins + 48);
  EXPECT_NE(engine.FindFunction("floattostrf"), nullptr);
  ASSERT_NE(engine.FindHostItem("RFREPLACEALL"), nullptr);
  EXPECT_EQ(engine.FindHostItem("rfIgnoreCase")->Value, TValue(2));
  // Detached while both engine and library are alive; the counts then show that nothing of the
  // library stays behind.
  lib->SetScript(nullptr);
  EXPECT_EQ(engine.Functions().Count(), builtins);
  EXPECT_EQ(engine.FindHostItem("rfReplaceAll"), nullptr);
  Free(lib);
}

}  // namespace
}  // namespace tarvel::testing
