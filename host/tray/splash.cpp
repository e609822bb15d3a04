#include "host/tray/splash.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "host/tray/artwork.h"

namespace tarvel {

TSplash::TSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), FPicture(SplashPicture()) {
  setFixedSize(400, 200);
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
  tmMainTimer.setInterval(kSplashInterval);
  QObject::connect(&tmMainTimer, &QTimer::timeout, [this] { tmMainTimerTimer(); });
  tmMainTimer.start();
}

void TSplash::tmMainTimerTimer() {
  tmMainTimer.stop();
  FTicked = true;
}

void TSplash::ShowUntilTicked() {
  show();
  repaint();
  // Not an event loop of its own: the full three seconds pass even when the
  // application is told to end meanwhile, which stops every running loop.
  while (!FTicked) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TSplash::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(rect(), FPicture);
}

}  // namespace tarvel
