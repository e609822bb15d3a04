/*
 * Loads the host's pictures from Qt resource paths.
 */
#include "host/tray/artwork.h"

namespace tarvel {

QIcon ProgramIcon() { return QIcon(":/tarvel/icon.png"); }
QPixmap SplashPicture() { return QPixmap(":/tarvel/splash.png"); }
QPixmap LogoPicture() { return QPixmap(":/tarvel/logo.png"); }

std::array<QIcon, 4> MenuImages() {
  // The menu code picks these by position, so reordering them puts pictures on the wrong items.
  return {QIcon(":/tarvel/menu_start.png"), QIcon(":/tarvel/menu_stop.png"), QIcon(":/tarvel/menu_about.png"),
          QIcon(":/tarvel/menu_exit.png")};
}

}  // namespace tarvel
