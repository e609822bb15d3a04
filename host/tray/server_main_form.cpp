/*
 * Puts the server's commands in a tray menu, passes them to FControl and copies the resulting
 * state back with ShowMenuState. The constructor builds the menu, then the icon that uses it, and
 * only then runs FormCreate, which starts the core. Closing the window, from the Exit item or
 * otherwise, leads through closeEvent to FormClose, which shuts the core down and calls the
 * Terminate hook.
 */
#include "host/tray/server_main_form.h"

#include <QStyle>

#include "host/tray/about_box.h"
#include "host/tray/artwork.h"

namespace tarvel {

namespace {

constexpr int kMenuImageSize = 32;

// The menu's images are drawn at their full 32 pixels, not the style's
// small-icon size.
class TMenuStyle : public QProxyStyle {
public:
  int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override {
    // Only this metric is replaced; the others keep the values of the base style.
    if (Metric == PM_SmallIconSize) return kMenuImageSize;
    return QProxyStyle::pixelMetric(Metric, Option, Widget);
  }
};

// Message texts keep CR LF line ends; a message box wants LF alone.
QString MessageText(const std::string& Text) { return QString::fromStdString(Text).replace("\r\n", "\n"); }

}  // namespace

void TMainFormHooks::ShowMessageBox(QMessageBox::Icon Icon, const QString& Text) {
  QMessageBox box(Icon, "Tarvel", Text, QMessageBox::Ok);
  // Returns only when the user has closed the box, so the caller's next step waits for that.
  box.exec();
}

TfrmHTTPServerMain::TfrmHTTPServerMain(TCoreBinding& Core, TMainFormHooks Hooks)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint),
      FHooks(std::move(Hooks)),
      FControl(Core, [this](const std::string& Text) { FHooks.ShowMessage(QMessageBox::Critical, MessageText(Text)); }),
      FIdle([this] { FHooks.Trim(); }) {
  setWindowTitle("Tarvel");
  setWindowState(Qt::WindowMinimized);
  // Filled before CreateMenu, because AddItem indexes into it.
  ImageList = MenuImages();
  CreateMenu();
  CreateTrayIcon();
  FormCreate();
}

TfrmHTTPServerMain::~TfrmHTTPServerMain() {
  // The icon goes before the menu it points to, since setContextMenu takes no ownership. The menu
  // in turn goes while FMenuStyle still exists, as a widget does not own its style either.
  TrayIcon.reset();
  PopupMenu.reset();
}

void TfrmHTTPServerMain::CreateMenu() {
  FMenuStyle = std::make_unique<TMenuStyle>();
  PopupMenu = std::make_unique<QMenu>();
  PopupMenu->setStyle(FMenuStyle.get());
  // The number is a position in MenuImages, not in the menu: About comes first here but uses image
  // 2.
  AboutItem = AddItem("&About", 2, &TfrmHTTPServerMain::AboutItemClick);
  LineItem = PopupMenu->addSeparator();
  StartServerItem = AddItem("&Start Server", 0, &TfrmHTTPServerMain::StartServerItemClick);
  StopServerItem = AddItem("Sto&p Server", 1, &TfrmHTTPServerMain::StopServerItemClick);
  NextLineItem = PopupMenu->addSeparator();
  CloseItem = AddItem("E&xit", 3, &TfrmHTTPServerMain::CloseItemClick);
  PopupMenu->setDefaultAction(AboutItem);
  // The tray icon does not exist yet at this call, which is why ShowMenuState tests for it;
  // CreateTrayIcon sets the first hint itself.
  ShowMenuState();
}

QAction* TfrmHTTPServerMain::AddItem(const char* Caption, int Image, void (TfrmHTTPServerMain::*Handler)()) {
  QAction* item = PopupMenu->addAction(ImageList[Image], Caption);
  // With this window as the context object, Qt drops the connection when the window is destroyed.
  QObject::connect(item, &QAction::triggered, this, [this, Handler] { (this->*Handler)(); });
  return item;
}

void TfrmHTTPServerMain::CreateTrayIcon() {
  TrayIcon = std::make_unique<QSystemTrayIcon>(ProgramIcon());
  TrayIcon->setContextMenu(PopupMenu.get());
  TrayIcon->setToolTip(QString::fromStdString(FControl.Menu().Hint));
  QObject::connect(TrayIcon.get(), &QSystemTrayIcon::activated, this,
                   [this](QSystemTrayIcon::ActivationReason Reason) { TrayIconActivated(Reason); });
  TrayIcon->show();
}

void TfrmHTTPServerMain::TrayIconActivated(QSystemTrayIcon::ActivationReason Reason) {
  // A double click stands for the default action, About, and does nothing once CloseItemClick has
  // disabled it.
  if (Reason == QSystemTrayIcon::DoubleClick && PopupMenu->defaultAction()->isEnabled())
    PopupMenu->defaultAction()->trigger();
}

void TfrmHTTPServerMain::ShowMenuState() {
  const TMenuState& menu = FControl.Menu();
  AboutItem->setEnabled(menu.AboutItem);
  StartServerItem->setEnabled(menu.StartServerItem);
  StopServerItem->setEnabled(menu.StopServerItem);
  CloseItem->setEnabled(menu.CloseItem);
  if (TrayIcon) TrayIcon->setToolTip(QString::fromStdString(menu.Hint));
}

void TfrmHTTPServerMain::FormCreate() {
  // Safe mode is settled before FControl.FormCreate, so this window loads no core in that case.
  // The message comes first and the Terminate hook after it.
  if (FHooks.SafeMode()) {
    FHooks.ShowMessage(QMessageBox::Critical, kSafeModeMessage);
    return FHooks.Terminate();
  }
  FIdle.Install();
  FControl.FormCreate();
  // Needed after a failed start too: CoreError has then changed the hint and disabled Start and
  // Stop.
  ShowMenuState();
}

void TfrmHTTPServerMain::AboutItemClick() {
  TAboutBox box;
  box.exec();
}

void TfrmHTTPServerMain::StartServerItemClick() {
  FControl.StartServerItemClick();
  ShowMenuState();
}

void TfrmHTTPServerMain::StopServerItemClick() {
  FControl.StopServerItemClick();
  ShowMenuState();
}

void TfrmHTTPServerMain::CloseItemClick() {
  FControl.CloseItemClick();
  // The items are greyed out before close(), because closing stops and unloads the core and no
  // command should be on offer meanwhile.
  ShowMenuState();
  close();
}

void TfrmHTTPServerMain::closeEvent(QCloseEvent* Event) {
  FormClose();
  Event->accept();
}

void TfrmHTTPServerMain::FormClose() {
  // The core is stopped and its library unloaded before the application is told to end.
  FControl.FormClose();
  // The window closes for good, and the application with it.
  FHooks.Terminate();
}

}  // namespace tarvel
