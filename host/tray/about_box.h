// The about box: the logo, the icon, the product name and an OK button.
#pragma once

#include <QDialog>

namespace tarvel {

class TAboutBox : public QDialog {
public:
  TAboutBox();
};

}  // namespace tarvel
