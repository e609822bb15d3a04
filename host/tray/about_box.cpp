/*
 * Builds a fixed-size dialog from nested layouts: the logo on top, the icon beside the product
 * texts, then the OK button. The widgets have the dialog as their parent and the inner layouts are
 * handed to the page, so Qt frees them with the dialog.
 */
#include "host/tray/about_box.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "host/tray/artwork.h"

namespace tarvel {

namespace {

QLabel* Picture(const QPixmap& Image, QWidget* Owner) {
  auto* label = new QLabel(Owner);
  label->setPixmap(Image);
  return label;
}

QLabel* ProductName(QWidget* Owner) {
  auto* label = new QLabel("TARVEL", Owner);
  QFont font = label->font();
  font.setPointSize(24);
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

TAboutBox::TAboutBox() {
  setWindowTitle("About Tarvel");
  auto* text = new QVBoxLayout;
  text->addWidget(ProductName(this));
  text->addWidget(new QLabel("Application Server", this));
  auto* middle = new QHBoxLayout;
  middle->addWidget(Picture(ProgramIcon().pixmap(64, 64), this));
  middle->addLayout(text, 1);
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* page = new QVBoxLayout(this);
  // No side or top margins, so the logo reaches the edges; the middle row sets its own.
  page->setContentsMargins(0, 0, 0, 12);
  page->addWidget(Picture(LogoPicture(), this));
  page->addLayout(middle);
  page->addWidget(ok, 0, Qt::AlignHCenter);
  middle->setContentsMargins(20, 12, 20, 12);
  // Has to follow the last layout change, because sizeHint reflects the layout so far and the
  // centring below uses the resulting size.
  setFixedSize(sizeHint());
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

}  // namespace tarvel
