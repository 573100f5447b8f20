#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "ui/program.h"

namespace swf {
class Player;
}

namespace ui {

// Drives one timer control at its interval. Ticks are counted against a monotonic clock, so when the event loop
// falls behind the missed ticks are delivered at the next wake-up (at most ten at once), in order: the game keeps
// its pace on a busy machine.
class TimerClock : public QObject {
 public:
  TimerClock(Timer& timer, QObject* parent);
  void start();
  void stop();

 private:
  void wake();

  Timer* timer_;
  QTimer qtimer_;
  QElapsedTimer clock_;
  qint64 delivered_ = 0;
  bool running_ = false;
};

// The window of one loaded screen. Every control is drawn by the program on this one surface, in two layers
// (windowless below, windowed above), each in its stored order; only what changed is repainted.
class ScreenView : public QWidget {
 public:
  explicit ScreenView(Screen& screen);
  ~ScreenView() override;

  void showCentred();
  void bringToFront();
  void controlChanged(const Control& c, const QRectF& before, bool geometryOnly);
  // The keyboard moved between clickable controls: the focus frame of a control without a highlight of its own.
  void keyFocusChanged(const Control* was, const Control* now);
  // The screen has been unloaded: forget its controls; the window goes away when the event loop deletes it.
  void detach();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool focusNextPrevChild(bool) override { return false; }

 private:
  struct Movie;
  QRect pixelRect(const Control& c) const;  // in window pixels; empty when the control cannot be seen
  void paintLayer(QPainter& p, const std::vector<Control*>& layer, const QRegion& dirty, QPoint origin);
  void paintControl(QPainter& p, const Control& c, const QRect& r);
  void loadMovie(AnimationPlayer& player, const QString& url);
  void updateMoviesRunning();
  Control* controlAt(QPointF pos) const;
  QPointF twipsAt(QPointF pos) const;  // a point of the window in twips of the client area
  void paintFocusMark(QPainter& p);
  void releaseHeldButton();

  Screen* screen_;
  Picture background_;  // the screen's own picture, decoded while the window lives
  std::vector<std::unique_ptr<TimerClock>> clocks_;
  std::vector<std::unique_ptr<Movie>> movies_;
  bool buttonHeld_ = false;  // the left button went down in this window
  // Changes are gathered and drawn at most once a display frame: the game moves its pieces a hundred times a second.
  QRegion pending_;
  QTimer frameTimer_;
};

// Windows for the real program.
class WidgetViews : public ViewFactory {
 public:
  std::unique_ptr<ScreenView> create(Screen& screen) override;
  float screenWidth(const Screen& screen) const override;
};

// The program's boxes as Qt dialogs.
class WidgetDialogs : public Dialogs {
 public:
  void message(const QString& title, const QString& text) override;
  std::optional<QString> input(const QString& title, const QString& prompt) override;
};

// Maps a key to the key code the screens use (the Windows virtual-key numbering: 37 left, 39 right, 13 Enter).
int keyCodeOf(int qtKey);

}  // namespace ui
