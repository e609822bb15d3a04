/*
 * Checks how TCoreBinding loads, initialises and releases a core library, using the fake cores in
 * place of the real one. The fakes write each call to a log, and the tests compare that log as a
 * whole, so an extra call fails as surely as a missing one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "host/core_binding.h"
#include "tests/host/fake_core.h"

namespace tarvel::testing {
namespace {

TEST(host_CoreBinding, TheCodeSelectsTheLibrary) {
  struct {
    int32_t Code;
    const char* Loaded;  // empty: nothing may be loaded
  } cases[] = {{512, "TarvelCore"}, {513, "TarvelCoreEx"}, {0, ""}, {511, ""}, {514, ""}, {-512, ""}};
  for (const auto& c : cases) {
    // A new log per case deletes the old file, so each comparison starts from nothing.
    TFakeCoreLog log;
    TCoreBinding core(FakeCoreFolder("complete"));
    bool loaded = core.LoadCore(c.Code);
    EXPECT_EQ(loaded, *c.Loaded != '\0') << c.Code;
    EXPECT_EQ(core.CoreLoaded(), loaded);
    EXPECT_EQ(log.Calls(), *c.Loaded ? "load " + std::string(c.Loaded) + "\n" : "") << c.Code;
    core.UnloadCore();
  }
}

TEST(host_CoreBinding, AMissingLibraryOrEntryPointLeavesNothingLoaded) {
  TFakeCoreLog log;
  TCoreBinding missing(FakeCoreFolder("nowhere"));
  EXPECT_FALSE(missing.LoadCore(512));
  EXPECT_NE(missing.LastError().find("TarvelCore.so"), std::string::npos);
  TCoreBinding broken(FakeCoreFolder("broken"));
  EXPECT_FALSE(broken.LoadCore(512));
  EXPECT_FALSE(broken.CoreLoaded());
  EXPECT_NE(broken.LastError().find("DoneTarvel"), std::string::npos);
  // The load line is written while the library is being opened, before the lookup of DoneTarvel
  // fails; the unload line shows it was closed again.
  EXPECT_EQ(log.Calls(), "load TarvelCore\nunload TarvelCore\n") << "the failed library is released at once";
}

TEST(host_CoreBinding, InitialisedFollowsWhatInitTarvelReturns) {
  TFakeCoreLog log;
  TCoreBinding core(FakeCoreFolder("complete"));
  EXPECT_FALSE(core.InitCore(512)) << "nothing to call before loading";
  ASSERT_TRUE(core.LoadCore(512));
  EXPECT_TRUE(core.InitCore(512));
  EXPECT_TRUE(core.CoreInitialized());
  core.UnloadCore();
  // The fake reads this variable at each InitTarvel call, so the same binding succeeds in the
  // first round and fails in the second.
  setenv("FAKE_CORE_INIT", "false", 1);
  ASSERT_TRUE(core.LoadCore(512));
  EXPECT_FALSE(core.InitCore(512));
  EXPECT_FALSE(core.CoreInitialized());
  EXPECT_TRUE(core.CoreLoaded());
  core.UnloadCore();
  EXPECT_EQ(log.Calls(), "load TarvelCore\nInitTarvel 512\nunload TarvelCore\n"
                         "load TarvelCore\nInitTarvel 512\nunload TarvelCore\n");
}

}  // namespace
}  // namespace tarvel::testing
