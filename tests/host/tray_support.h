// What the tray tests share: one Qt application for the whole test
// program, on the display-less "offscreen" platform, and a way to run its
// events until something has happened.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <cstdlib>
#include <functional>

namespace tarvel::testing {

inline QApplication& TrayTestApp() {
  // Kept to the end of the process: Qt objects of later tests need it.
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "tarvel_tray_tests";
    static char* argv[] = {name, nullptr};
    auto* created = new QApplication(argc, argv);
    created->setQuitOnLastWindowClosed(false);
    return created;
  }();
  return *app;
}

// Runs events until Done says so or Milliseconds have passed; returns Done().
inline bool RunEventsUntil(const std::function<bool()>& Done, int Milliseconds = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!Done() && clock.elapsed() < Milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return Done();
}

}  // namespace tarvel::testing
