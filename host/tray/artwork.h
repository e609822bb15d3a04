// The host's pictures, built into the program from host/resources/.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <array>

namespace tarvel {

QIcon ProgramIcon();
QPixmap SplashPicture();  // 400 x 200
QPixmap LogoPicture();    // across the top of the about box
// The menu images, 32 x 32, by index: 0 start, 1 stop, 2 about, 3 exit.
std::array<QIcon, 4> MenuImages();

}  // namespace tarvel
