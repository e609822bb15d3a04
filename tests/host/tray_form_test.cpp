// The tray control window on the display-less platform, against the fake
// core: what the tray adds to the server control (menu items, hint, message
// boxes, safe mode, idle trimming, about box).
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

#include "host/tray/server_main_form.h"
#include "tests/host/fake_core.h"
#include "tests/host/tray_support.h"

namespace tarvel::testing {
namespace {

// The form reaches the outside through hooks, and here they only record: message boxes go to
// Shown, trims and terminations are counted. Log is declared first and Form after Core, so on
// teardown the form goes before the binding it was built on, and the log goes after both.
class host_tray_MainForm : public ::testing::Test {
protected:
  void SetUp() override { TrayTestApp(); }

  void Create(const std::string& Folder = "complete", bool SafeMode = false) {
    Core = std::make_unique<TCoreBinding>(FakeCoreFolder(Folder));
    TMainFormHooks hooks;
    // The prefix lets one string comparison check both the icon and the text of a box.
    hooks.ShowMessage = [this](QMessageBox::Icon Icon, const QString& Text) {
      Shown.push_back((Icon == QMessageBox::Critical ? "error: " : "other: ") + Text.toStdString());
    };
    hooks.SafeMode = [SafeMode] { return SafeMode; };
    hooks.Trim = [this] { ++Trims; };
    hooks.Terminate = [this] { ++Terminated; };
    Form = std::make_unique<TfrmHTTPServerMain>(*Core, std::move(hooks));
  }
  // The enabled command items and the hint, as one text.
  std::string Menu() const {
    // A disabled item leaves "- " in its place, so the position tells which one it is: "&About -
    // Sto&p Server E&xit" means that Start is disabled. The "&" marks are Qt's mnemonics and
    // belong to the item text.
    std::string text;
    for (QAction* item : {Form->AboutItem, Form->StartServerItem, Form->StopServerItem, Form->CloseItem})
      text += item->isEnabled() ? item->text().toStdString() + " " : "- ";
    return text + "| " + Form->TrayIcon->toolTip().toStdString();
  }
  // Lets the event queue run empty once.
  static void Idle() {
    // The nested loop waits for events for about 100 ms, so it goes idle at least once before the
    // timer ends it.
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
  }

  TFakeCoreLog Log;
  std::unique_ptr<TCoreBinding> Core;
  std::unique_ptr<TfrmHTTPServerMain> Form;
  std::vector<std::string> Shown;
  int Trims = 0;
  int Terminated = 0;
};

TEST_F(host_tray_MainForm, TheMenuHasTheSixItemsInOrder) {
  Create();
  QList<QAction*> items = Form->PopupMenu->actions();
  std::vector<QAction*> expected = {Form->AboutItem,      Form->LineItem,     Form->StartServerItem,
                                    Form->StopServerItem, Form->NextLineItem, Form->CloseItem};
  // Asserted rather than expected, because the loop below indexes up to 5. Separators are actions
  // too: four commands and two lines make six.
  ASSERT_EQ(items.size(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(items[i], expected[i]) << i;
  EXPECT_TRUE(Form->LineItem->isSeparator() && Form->NextLineItem->isSeparator());
  EXPECT_EQ(Form->PopupMenu->defaultAction(), Form->AboutItem);
  EXPECT_EQ(Form->TrayIcon->contextMenu(), Form->PopupMenu.get());
  // Each command item shows its own image from the list.
  std::vector<std::pair<QAction*, int>> images = {
      {Form->StartServerItem, 0}, {Form->StopServerItem, 1}, {Form->AboutItem, 2}, {Form->CloseItem, 3}};
  // A missing icon has to stop the test first, since two null images would compare equal. The
  // rendered pixels are compared because QIcon has no equality operator.
  for (auto [item, index] : images) {
    ASSERT_FALSE(item->icon().isNull()) << index;
    EXPECT_EQ(item->icon().pixmap(32, 32).toImage(), Form->ImageList[index].pixmap(32, 32).toImage()) << index;
  }
  EXPECT_FALSE(Form->TrayIcon->icon().isNull());
  EXPECT_EQ(Form->windowTitle(), "Tarvel");
  EXPECT_TRUE(Form->isMinimized() && !Form->isVisible()) << "the window itself is never shown";
}

TEST_F(host_tray_MainForm, TheItemsAndTheHintFollowStopStartAndExit) {
  Create();
  // Creating the form has already started the server, so Start is disabled and Stop enabled before
  // anything is clicked.
  EXPECT_EQ(Menu(), "&About - Sto&p Server E&xit | TARVEL Application Server (started)");
  Form->StopServerItem->trigger();
  EXPECT_EQ(Menu(), "&About &Start Server - E&xit | TARVEL Application Server (stopped)");
  Form->StartServerItem->trigger();
  EXPECT_EQ(Menu(), "&About - Sto&p Server E&xit | TARVEL Application Server (started)");
  Form->StopServerItem->trigger();
  EXPECT_EQ(Menu(), "&About &Start Server - E&xit | TARVEL Application Server (stopped)");
  EXPECT_EQ(Terminated, 0);
  Form->CloseItem->trigger();
  EXPECT_EQ(Menu(), "- - - - | TARVEL Application Server (stopped)");
  EXPECT_EQ(Terminated, 1) << "closing the window ends the application";
  // The last three calls come from Exit. It stops the server again although the menu had already
  // stopped it, hence two StopTarvel lines in a row.
  EXPECT_EQ(Log.Calls(), "load TarvelCore\nInitTarvel 512\nStartTarvel\nStopTarvel\nStartTarvel\n"
                         "StopTarvel\nStopTarvel\nDoneTarvel\nunload TarvelCore\n");
  EXPECT_TRUE(Shown.empty());
}

TEST_F(host_tray_MainForm, ACoreErrorShowsOneErrorBoxAndExitCallsNothingMore) {
  // Each case fails one step later: nothing is loaded, the library is loaded but not initialised,
  // or initialisation returns false. DoneTarvel is absent in all three, as no initialisation
  // succeeded.
  struct {
    const char* Folder;
    const char* Init;
    const char* Calls;  // the whole record, through Exit
  } cases[] = {
      {"nowhere", "true", ""},
      {"broken", "true", "load TarvelCore\nunload TarvelCore\n"},
      {"complete", "false", "load TarvelCore\nInitTarvel 512\nunload TarvelCore\n"},
  };
  for (const auto& c : cases) {
    // Log lives through all the rounds, so its file is removed to make each round's record start
    // empty.
    std::remove(Log.File().c_str());
    setenv("FAKE_CORE_INIT", c.Init, 1);
    Shown.clear();
    Create(c.Folder);
    EXPECT_EQ(Menu(), "&About - - E&xit | TARVEL Core Engine Error") << c.Folder;
    EXPECT_EQ(Shown, std::vector<std::string>{"error: TARVEL Core Engine Error\nServer not started"}) << c.Folder;
    Form->StartServerItem->trigger();  // disabled: nothing happens
    Form->CloseItem->trigger();
    EXPECT_EQ(Log.Calls(), c.Calls) << c.Folder;
    EXPECT_EQ(Shown.size(), 1u);
  }
}

// The folder holds a complete core, so the empty call log shows that safe mode is what kept it
// from loading.
TEST_F(host_tray_MainForm, InSafeModeNothingIsLoadedAndTheApplicationEnds) {
  Create("complete", true);
  EXPECT_EQ(Shown, std::vector<std::string>{"error: TARVEL not working in safe mode"});
  EXPECT_EQ(Terminated, 1);
  EXPECT_FALSE(Form->IdleHandlerInstalled());
  Idle();
  EXPECT_EQ(Trims, 0);
  EXPECT_EQ(Log.Calls(), "");
}

TEST_F(host_tray_MainForm, MemoryIsTrimmedWheneverTheEventQueueRunsEmpty) {
  Create();
  ASSERT_TRUE(Form->IdleHandlerInstalled());
  Idle();
  // How many trims one round causes is not fixed, so the second round is compared with the first
  // and not with a number.
  int first = Trims;
  EXPECT_GT(first, 0);
  Idle();
  EXPECT_GT(Trims, first);
  TrimWorkingSet();  // the real one, on this process
}

TEST_F(host_tray_MainForm, ADoubleClickOnTheIconOpensTheAboutBox) {
  Create();
  std::vector<std::string> seen;
  QTimer poll;
  // The about box blocks the emit below in its own event loop, and this timer still ticks inside
  // it. Ticks before the box is up do nothing; the first one that finds it records the texts and
  // closes it.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    seen.push_back(box->windowTitle().toStdString());
    for (QLabel* label : box->findChildren<QLabel*>())
      if (!label->text().isEmpty()) seen.push_back(label->text().toStdString());
    // The text is recorded before the click, since the click closes the box. A further tick on an
    // open box would add the entries again and fail the comparison.
    for (QPushButton* button : box->findChildren<QPushButton*>())
      if (button->isDefault()) seen.push_back("default " + button->text().toStdString()), button->click();
  });
  poll.start(20);
  emit Form->TrayIcon->activated(QSystemTrayIcon::DoubleClick);  // returns when the box is closed
  EXPECT_EQ(seen, (std::vector<std::string>{"About Tarvel", "TARVEL", "Application Server", "default OK"}));
  seen.clear();
  // The poll is still running, so a box opened by mistake would be recorded and closed instead of
  // hanging the test.
  emit Form->TrayIcon->activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(seen.empty()) << "a single click opens nothing";
}

}  // namespace
}  // namespace tarvel::testing
