#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "ui/caption_band.h"
#include "ui/damage.h"
#include "ui/keys.h"
#include "ui/letterbox.h"
#include "ui/movie_slot.h"
#include "ui/program.h"
#include "ui/wake_schedule.h"

namespace ui {

class WidgetViews;

// The window of one loaded screen. Every control is drawn by the program on this one surface, in two layers
// (windowless below, windowed above), each in its stored order; only what changed is repainted.
//
// The screens are laid out on a 640×480 picture. In a window the picture is the window; in full screen it is
// scaled uniformly to the largest size that fits and centred, with plain dark bands beside it. Everything is
// drawn at the scale in use (pictures from their sources, movies as vectors, labels with their font), and the
// pointer is mapped back to the picture, so the screens never see a difference.
class ScreenView : public QWidget {
  friend class WidgetViews;

 public:
  explicit ScreenView(Screen& screen, WidgetViews* views = nullptr);
  ~ScreenView() override;

  // Shows the window in the program's mode: centred on the screen, or full screen.
  void showCentred();
  void bringToFront();
  void controlChanged(const Control& c, const QRectF& before, bool geometryOnly);
  // Changes are gathered for the next display frame and not yet handed to the window to paint.
  bool framePending() const { return nextPicture() >= 0; }
  // When the changes gathered will be handed to the window to paint, on the windows' clock: at once (now) after a
  // key or the pointer, or at the next wake-up when it comes within a beat; -1 when nothing is gathered.
  qint64 nextPicture() const;
  // The keyboard moved between clickable controls: the focus frame of a control without a highlight of its own.
  void keyFocusChanged(const Control* was, const Control* now);
  // The caption of the narration changed, or was switched on or off: the band's area is drawn again.
  void captionChanged();
  // The screen has been unloaded: forget its controls. Then, once the event is over, retire() lets the window go.
  void detach();
  void retire();

  // Where the 640×480 picture lies in the window, and at what scale.
  const Letterbox& letterbox() const { return box_; }
  QPointF toPicture(QPointF windowPoint) const { return box_.toPicture(windowPoint); }
  // The same point in twips, as the screens' controls are placed.
  QPointF toTwips(QPointF windowPoint) const { return toPicture(windowPoint) * kTwipsPerPixel; }
  QRect toWindow(const QRect& picturePixels) const { return box_.toWindow(picturePixels); }
  QRect pictureRect() const { return box_.pictureRect(); }
  qreal scale() const { return box_.scale(); }
  // The close button drawn in the top-right corner in full screen (empty in a window): Esc's way back, last in the
  // keyboard's round of the buttons.
  QRect closeButtonRect() const;
  // Follows the program's mode (full screen or a window).
  void applyMode(bool fullScreen);
  bool inFullScreen() const { return fullScreen_; }
  // Movies advance on their own clocks; tests and benchmarks may hold them and step every movie one frame.
  void setMoviesRunning(bool on);
  void advanceMovies();
  // Whether the movie shown by `player` is on its clock: a stopped movie is off it until the pointer changes it.
  bool movieTicking(const Control& player) const;
  // When the window wakes next for its timers and movies (-1: nothing is due), in milliseconds of the windows'
  // clock (see WakeSchedule); wake() does what is due by now. Tests with a clock of their own call both.
  qint64 nextWake() const;
  void wake();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool focusNextPrevChild(bool) override { return false; }

 private:
  // The clock the views were given, or one of the window's own.
  std::function<qint64()> windowsClock(WidgetViews* views);
  MovieSlot* movieOf(const Control& c) const;
  std::vector<QRect> coverOfPicture() const;
  void loadMovie(AnimationPlayer& player, const QString& url);
  void advanceMovie(MovieSlot& m);
  // Shows what a movie changed in its window box.
  void showMovieChanges(const QRegion& changed, const QRect& box);
  void updateMoviesRunning();
  Control* controlAt(QPointF windowPoint) const;
  MovieSlot* movieAt(QPointF windowPoint) const;
  void pointerToMovies(QMouseEvent* e);
  void pointerLeftMovies();
  void setCloseHover(bool on);
  void paintCaption(QPainter& p, const QRegion& dirty);  // caption_band.cpp
  void setCloseFocus(bool on);
  void pressCloseButton();
  bool closeButtonKey(int16_t code, int16_t shift);
  bool modalPanel() const;
  static std::vector<ScreenView*>& retiring();  // windows waiting for the next one's first picture
  void releaseHeldButton();
  static std::set<int>& keysDown();  // the keys down now, by any window of the program
  void scheduleWake();
  // Changes were gathered: they are drawn at once, or by the next wake-up when it comes within a beat.
  void requestPicture();
  void flushPending();

  Screen* screen_;
  WidgetViews* views_;
  bool fullScreen_ = false;
  Letterbox box_;
  QRect windowedGeometry_;  // where the window was before it went full screen
  bool closePressed_ = false, closeHover_ = false;
  bool closeFocus_ = false;  // the keyboard is on the close button
  bool painted_ = false;     // the window has drawn its first picture
  bool moviesHeld_ = false;
  MovieSlot* pointerMovie_ = nullptr;  // the movie under the pointer, whose buttons hear it
  Picture background_;                 // the screen's own picture, decoded while the window lives
  QElapsedTimer ownClock_;
  WakeSchedule schedule_;  // on the windows' clock
  QTimer wakeTimer_;
  qint64 scheduledWake_ = -1;  // what the wake-up timer runs to
  std::vector<std::unique_ptr<MovieSlot>> movies_;
  MovieShelf shelf_;
  bool buttonHeld_ = false;  // the left button went down in this window
  // Changes are gathered and drawn once the event that made them is over: one picture per batch of ticks.
  Damage damage_;
  QTimer frameTimer_;
  CaptionBand captionBand_;
};

// Windows for the real program. Full screen is a mode of the whole program: every open window follows it, and a
// screen opened while it is on opens full screen too.
class WidgetViews : public ViewFactory {
 public:
  WidgetViews() = default;
  // Windows still open (the program's screens go after it) forget their factory.
  ~WidgetViews() override;
  WidgetViews(const WidgetViews&) = delete;
  WidgetViews& operator=(const WidgetViews&) = delete;
  std::unique_ptr<ScreenView> create(Screen& screen) override;
  // The clock of the windows opened from now on (monotonic, in milliseconds); by default each window's own. Tests
  // set one they move by hand.
  std::function<qint64()> clock;
  // The same in both modes: the rules read the width of the window the screen has when it is not full screen.
  float screenWidth(const Screen& screen) const override;
  bool fullScreen() const { return fullScreen_; }
  void setFullScreen(bool on);

 private:
  friend class ScreenView;
  bool fullScreen_ = false;
  std::vector<ScreenView*> open_;
  mutable float windowedWidth_ = 0;  // twips, once a framed window has been seen
};

}  // namespace ui
