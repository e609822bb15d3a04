// The host's main window. It is never put on the screen: the user sees its
// icon in the notification area, the icon's hint and the icon's menu. What
// happens to the core engine is TServerControl's business; this window shows
// its states and adds what only the desktop has: the safe-mode check, the
// idle trimming, the about box and the message boxes.
#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMessageBox>
#include <QProxyStyle>
#include <QSystemTrayIcon>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "host/server_control.h"
#include "host/tray/idle_trim.h"
#include "rtl/platform/safe_mode.h"

namespace tarvel {

inline constexpr const char* kSafeModeMessage = "TARVEL not working in safe mode";

// What the window needs from the application around it. The defaults are
// the real ones; tests replace them.
struct TMainFormHooks {
  // Shows a message box and returns when the user has closed it.
  std::function<void(QMessageBox::Icon Icon, const QString& Text)> ShowMessage = ShowMessageBox;
  std::function<bool()> SafeMode = SafeModeBoot;
  std::function<void()> Trim = TrimWorkingSet;
  // Ends the application.
  std::function<void()> Terminate = QCoreApplication::quit;

  static void ShowMessageBox(QMessageBox::Icon Icon, const QString& Text);
};

class TfrmHTTPServerMain : public QWidget {
public:
  // Creates the window and runs FormCreate. Core must outlive the window.
  TfrmHTTPServerMain(TCoreBinding& Core, TMainFormHooks Hooks);
  ~TfrmHTTPServerMain() override;

  std::unique_ptr<QMenu> PopupMenu;
  QAction* AboutItem;
  QAction* LineItem;
  QAction* StartServerItem;
  QAction* StopServerItem;
  QAction* NextLineItem;
  QAction* CloseItem;
  std::array<QIcon, 4> ImageList;
  std::unique_ptr<QSystemTrayIcon> TrayIcon;

  void FormCreate();
  void AboutItemClick();
  void StartServerItemClick();
  void StopServerItemClick();
  void CloseItemClick();
  void FormClose();

  bool IdleHandlerInstalled() const { return FIdle.Installed(); }

protected:
  void closeEvent(QCloseEvent* Event) override;

private:
  void CreateMenu();
  QAction* AddItem(const char* Caption, int Image, void (TfrmHTTPServerMain::*Handler)());
  void CreateTrayIcon();
  void TrayIconActivated(QSystemTrayIcon::ActivationReason Reason);
  // Puts the control's menu state on the items and the hint on the icon.
  void ShowMenuState();

  TMainFormHooks FHooks;
  TServerControl FControl;
  TIdleTrimmer FIdle;
  std::unique_ptr<QProxyStyle> FMenuStyle;  // PopupMenu's; the destructor frees the menu first
};

}  // namespace tarvel
