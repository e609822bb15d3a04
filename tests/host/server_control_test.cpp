/*
 * Drives TServerControl as the tray menu would, without any window: the tests call its click and
 * form handlers directly. Each result is checked from three sides: the menu state, the messages
 * handed to the callback, and the calls the fake core logged. FormCreate does the loading and
 * starting, FormClose the stopping and release.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/server_control.h"
#include "tests/host/fake_core.h"

namespace tarvel::testing {
namespace {

class host_ServerControl : public ::testing::Test {
protected:
  void Create(const std::string& Folder = "complete") {
    Core = std::make_unique<TCoreBinding>(FakeCoreFolder(Folder));
    // Messages are collected in Shown instead of being displayed, so a test can count them.
    Control = std::make_unique<TServerControl>(*Core, [this](const std::string& Text) { Shown.push_back(Text); });
    Control->FormCreate();
  }
  // Start/Stop enabled and the hint, as one text.
  std::string Menu() const {
    const TMenuState& m = Control->Menu();
    // A started server reads "-/Stop " followed by the hint, and a failed core "-/- " and the
    // hint, so one comparison covers both items and the text.
    return std::string(m.StartServerItem ? "Start" : "-") + "/" + (m.StopServerItem ? "Stop" : "-") + " " + m.Hint;
  }

  TFakeCoreLog Log;
  std::unique_ptr<TCoreBinding> Core;
  std::unique_ptr<TServerControl> Control;
  std::vector<std::string> Shown;
};

TEST_F(host_ServerControl, AStartedServerCanBeStoppedAndStartedFromTheMenu) {
  Create();
  EXPECT_EQ(Menu(), "-/Stop TARVEL Application Server (started)");
  Control->StopServerItemClick();
  EXPECT_EQ(Menu(), "Start/- TARVEL Application Server (stopped)");
  Control->StartServerItemClick();
  EXPECT_EQ(Menu(), "-/Stop TARVEL Application Server (started)");
  Control->StopServerItemClick();
  EXPECT_EQ(Menu(), "Start/- TARVEL Application Server (stopped)");
  Control->CloseItemClick();
  const TMenuState& menu = Control->Menu();
  EXPECT_FALSE(menu.AboutItem || menu.StartServerItem || menu.StopServerItem || menu.CloseItem);
  Control->FormClose();
  // Stopped from the menu, and stopped again at exit.
  EXPECT_EQ(Log.Calls(), "load TarvelCore\nInitTarvel 512\nStartTarvel\nStopTarvel\nStartTarvel\n"
                         "StopTarvel\nStopTarvel\nDoneTarvel\nunload TarvelCore\n");
  EXPECT_TRUE(Shown.empty());
}

TEST_F(host_ServerControl, WithoutACoreLibraryTheErrorIsShownOnceAndNothingIsCalled) {
  for (const char* folder : {"nowhere", "broken"}) {
    Create(folder);
    EXPECT_EQ(Menu(), "-/- TARVEL Core Engine Error") << folder;
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0], "TARVEL Core Engine Error\r\nServer not started");
    Control->StartServerItemClick();
    Control->StopServerItemClick();
    EXPECT_EQ(Menu(), "-/- TARVEL Core Engine Error");
    EXPECT_TRUE(Control->Menu().AboutItem && Control->Menu().CloseItem);
    Control->FormClose();
    // The fixture lives on through the loop; without this the second folder would find two
    // messages instead of one.
    Shown.clear();
  }
  EXPECT_EQ(Log.Calls(), "load TarvelCore\nunload TarvelCore\n") << "only the broken library was ever loaded";
}

TEST_F(host_ServerControl, AFailedInitUnloadsTheCoreWithoutStopOrDone) {
  // This must come before Create, whose FormCreate already calls InitTarvel, and after the
  // fixture's Log, whose constructor unsets the variable.
  setenv("FAKE_CORE_INIT", "false", 1);
  Create();
  EXPECT_EQ(Menu(), "-/- TARVEL Core Engine Error");
  EXPECT_EQ(Shown.size(), 1u);
  Control->FormClose();
  Control->FormClose();  // nothing is left to call a second time
  EXPECT_EQ(Log.Calls(), "load TarvelCore\nInitTarvel 512\nunload TarvelCore\n");
}

}  // namespace
}  // namespace tarvel::testing
