// The picture shown for about three seconds while the host starts.
#pragma once

#include <QTimer>
#include <QWidget>

namespace tarvel {

inline constexpr int kSplashInterval = 3000;  // ms

class TSplash : public QWidget {
public:
  TSplash();

  // Ticks once, kSplashInterval after creation.
  QTimer tmMainTimer;
  void tmMainTimerTimer();
  bool Ticked() const { return FTicked; }

  // Shows the splash, paints it at once and runs the events (among them a
  // running copy's reply) until the timer has ticked.
  void ShowUntilTicked();

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  QPixmap FPicture;
  bool FTicked = false;
};

}  // namespace tarvel
