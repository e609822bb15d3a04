#include "host/tray/tray_application.h"

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWindow>
#include <cstdlib>
#include <exception>
#include <memory>

#include "host/tray/artwork.h"
#include "host/tray/instance_guard.h"
#include "host/tray/server_main_form.h"
#include "host/tray/splash.h"
#include "host/tray/stop_signals.h"

namespace tarvel {

namespace {

// The application object, with the last-resort handling of errors that
// escape an event handler.
class TTrayApplication : public QApplication {
public:
  TTrayApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Tarvel");
    setApplicationDisplayName("Tarvel");
    setWindowIcon(ProgramIcon());
    // The about box and message boxes are the only windows ever shown;
    // closing them must not end the program.
    setQuitOnLastWindowClosed(false);
  }

  bool notify(QObject* Receiver, QEvent* Event) override {
    try {
      return QApplication::notify(Receiver, Event);
    } catch (const std::exception&) {
      AbnormalTermination();
      return false;
    }
  }

  void Terminate() {
    FTerminated = true;
    quit();
  }
  bool Terminated() const { return FTerminated; }

  void AbnormalTermination() {
    if (!FAbnormal) {
      FAbnormal = true;
      QMessageBox::critical(nullptr, "Tarvel", kAbnormalTermination, QMessageBox::Ok);
    }
    exit(1);
    FTerminated = true;
  }

private:
  bool FTerminated = false;
  bool FAbnormal = false;
};

std::string RuntimeFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return (folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::TempLocation) : folder).toStdString();
}

// A new copy announced itself: what the user minimised comes back. The
// main window, never shown, stays hidden.
void RestoreApplication() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->isMinimized()) window->showNormal();
}

// The running copy's main window comes to the front; its owner decides
// whether anything shows.
void BringToForeground(const std::string& Window) {
  WId id = std::strtoull(Window.c_str(), nullptr, 10);
  if (id == 0) return;
  std::unique_ptr<QWindow> window(QWindow::fromWinId(id));
  if (window) window->requestActivate();
}

}  // namespace

int RunTray(int& argc, char** argv, const std::string& ModuleFolder) {
  TStopSignals stopSignals;  // before the application starts its threads
  TTrayApplication app(argc, argv);
  TCoreBinding core(ModuleFolder);
  std::unique_ptr<TfrmHTTPServerMain> form;
  TInstanceGuard guard(RuntimeFolder(), CurrentInstanceName(), std::to_string(getpid()),
                       {.Restore = RestoreApplication,
                        .MainWindow = [&] { return form ? std::to_string(form->winId()) : std::string("0"); },
                        .BringToForeground = BringToForeground,
                        .Terminate = [&] { app.Terminate(); }});
  guard.Check();
  // A stop signal ends the program as Exit does; during the splash there
  // is no server yet.
  stopSignals.Watch([&] {
    if (form)
      form->CloseItemClick();
    else
      app.Terminate();
  });
  try {
    std::make_unique<TSplash>()->ShowUntilTicked();
    // A second copy has had the running copy's reply by now.
    if (app.Terminated()) return 0;
    TMainFormHooks hooks;
    hooks.Terminate = [&] { app.Terminate(); };
    form = std::make_unique<TfrmHTTPServerMain>(core, std::move(hooks));
    int code = app.Terminated() ? 0 : app.exec();
    form.reset();
    return code;
  } catch (const std::exception&) {
    app.AbnormalTermination();
    return 1;
  }
}

}  // namespace tarvel
