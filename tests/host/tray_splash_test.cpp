#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "host/tray/splash.h"
#include "tests/host/tray_support.h"

namespace tarvel::testing {
namespace {

TEST(host_tray_Splash, IsCentredAndTicksOnce) {
  TrayTestApp();
  TSplash splash;
  EXPECT_EQ(splash.size(), QSize(400, 200));
  EXPECT_EQ(splash.geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
  EXPECT_EQ(splash.tmMainTimer.interval(), 3000);
  EXPECT_TRUE(splash.tmMainTimer.isActive()) << "running from creation";
  splash.tmMainTimer.setInterval(50);
  // Told to end meanwhile (a second copy got its reply): the splash still
  // waits for its tick, and does not hang.
  QCoreApplication::quit();
  splash.ShowUntilTicked();
  EXPECT_TRUE(splash.Ticked());
  EXPECT_FALSE(splash.tmMainTimer.isActive());
}

}  // namespace
}  // namespace tarvel::testing
