#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ui/program.h"

namespace swf {
class Player;
struct Movie;
}  // namespace swf

namespace ui {

// Counts the ticks of one timer control against its window's clock. The window wakes when ticks are due and raises
// every tick due, in the order of their times; when the event loop falls behind, the missed ticks come at the next
// wake-up (at most ten more than the wake's own), so the game keeps its pace on a busy machine.
class TimerClock {
 public:
  explicit TimerClock(Timer& timer) : timer_(&timer) {}
  void start(qint64 now);
  void stop() { running_ = false; }
  bool running() const { return running_; }
  int interval() const { return std::max(1, timer_->Interval()); }
  qint64 started() const { return start_; }
  // When the next tick is due, in milliseconds of the window's clock.
  qint64 nextDue() const { return start_ + (delivered_ + 1) * interval(); }
  // A long stall (a suspended machine) is not replayed in full: of the ticks due by `now`, a wake-up's own and ten
  // more are left.
  void skipStall(qint64 now);
  // Raises the next tick.
  void tick();

 private:
  Timer* timer_;
  qint64 start_ = 0;
  qint64 delivered_ = 0;
  bool running_ = false;
};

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
  bool framePending() const { return frameTimer_.isActive(); }
  // The keyboard moved between clickable controls: the focus frame of a control without a highlight of its own.
  void keyFocusChanged(const Control* was, const Control* now);
  // The screen has been unloaded: forget its controls; the window goes away when the event loop deletes it.
  void detach();

  // The point of the 640×480 picture under a point of the window (pixels); outside 0..640 × 0..480 over a band.
  QPointF toPicture(QPointF windowPoint) const;
  // The same point in twips, as the screens' controls are placed.
  QPointF toTwips(QPointF windowPoint) const { return toPicture(windowPoint) * kTwipsPerPixel; }
  // Where a rectangle of the picture (pixels) is drawn in the window.
  QRect toWindow(const QRect& picturePixels) const;
  // Where the whole picture is drawn, and its scale.
  QRect pictureRect() const { return toWindow(QRect(0, 0, 640, 480)); }
  qreal scale() const { return scale_; }
  // The close button drawn in the top-right corner in full screen (empty in a window): it does what the window's
  // close box does.
  QRect closeButtonRect() const;
  // Follows the program's mode (full screen or a window).
  void applyMode(bool fullScreen);
  bool inFullScreen() const { return fullScreen_; }
  // Movies advance on their own clocks; tests and benchmarks may hold them and step every movie one frame.
  void setMoviesRunning(bool on);
  void advanceMovies();
  // Whether the movie shown by `player` is on its clock: a stopped movie is off it until the pointer changes it.
  bool movieTicking(const Control& player) const;
  // One precise timer wakes the window for its timer controls and its movies alike, and what is due at a wake-up
  // is shown in one picture. While a timer ticks faster than the picture rate (the game's movement), the wake-ups
  // keep to a grid of that rate from the timer's start: its ticks come in whole batches, and a movie frame waits for
  // the grid's next beat. nextWake() is when the window wakes next (-1: nothing is due), in milliseconds of the
  // windows' clock; wake() does what is due by now. Tests with a clock of their own call both.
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
  struct Movie;
  // The frames of a small movie as drawn, by the frame of its main timeline: a movie loops without a jump (the
  // clips inside our movies divide its length), so a frame drawn once shows the same on every later loop, and a
  // walk of the child costs nothing after its first loop. Frames that change nothing share one image.
  struct MovieLoop {
    QSize pixels;
    std::vector<QImage> frames;
  };
  // Where the movie's current frame is kept (a null image until it is drawn), or nullptr: the movie keeps none.
  QImage* keptFrame(const Movie& m);
  QRegion pendingRegion() const;
  QRect pixelRect(const Control& c) const;  // in picture pixels
  // Every window pixel a rectangle of the picture (pixels) may touch when drawn at the current scale.
  QRect windowArea(const QRect& picturePixels) const;
  void paintLayer(QPainter& p, const std::vector<Control*>& layer, const QRegion& dirty, QPoint origin);
  void paintControl(QPainter& p, const Control& c, const QRect& r, const QRect& w);
  void paintCloseButton(QPainter& p);
  Movie* movieOf(const Control& c) const;
  void loadMovie(AnimationPlayer& player, const QString& url);
  void advanceMovie(Movie& m);
  void showMovieChanges(Movie& m);
  void updateMoviesRunning();
  Control* controlAt(QPointF windowPoint) const;
  Movie* movieAt(QPointF windowPoint) const;
  void pointerToMovies(QMouseEvent* e);
  void pointerLeftMovies();
  void setCloseHover(bool on);
  void paintFocusMark(QPainter& p, const QRegion& dirty);
  void releaseHeldButton();
  void scheduleWake();
  void flushPending();

  Screen* screen_;
  WidgetViews* views_;
  bool fullScreen_ = false;
  qreal scale_ = 1.0;
  QPoint origin_;           // the picture's top-left corner in the window
  QRect windowedGeometry_;  // where the window was before it went full screen
  bool closePressed_ = false, closeHover_ = false;
  bool moviesHeld_ = false;
  Movie* pointerMovie_ = nullptr;  // the movie under the pointer, whose buttons hear it
  Picture background_;             // the screen's own picture, decoded while the window lives
  std::function<qint64()> now_;    // the windows' clock, in milliseconds
  QElapsedTimer ownClock_;
  QTimer wakeTimer_;
  std::vector<std::unique_ptr<TimerClock>> clocks_;
  std::vector<std::unique_ptr<Movie>> movies_;
  std::map<QString, MovieLoop> loops_;  // by movie file
  // Every movie file this screen has shown, kept parsed while it is open: the child's movies change with each step.
  std::vector<std::shared_ptr<const swf::Movie>> movieFiles_;
  bool buttonHeld_ = false;  // the left button went down in this window
  // Changes are gathered and drawn once the event that made them is over: one picture per batch of ticks.
  std::vector<QRect> pending_;
  QTimer frameTimer_;
};

// Called before the application opens its display. On X11 the windows' pictures go to the display server over the
// connection rather than through shared memory: a shared image makes every picture wait for a round trip to the
// server before it may draw over what the server may not have read yet, and the game's pieces move into the area of
// the last picture every time. Their changed rectangles, a few kilobytes a picture, cost less to send than that
// wait. A QT_XCB_NO_MITSHM the user set is left as it is.
void sendPicturesOverTheConnection();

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

// The program's boxes as Qt dialogs, centred above the program's front window and taking the keyboard.
class WidgetDialogs : public Dialogs {
 public:
  void message(const QString& title, const QString& text) override;
  std::optional<QString> input(const QString& title, const QString& prompt) override;
};

// Maps a key to the key code the screens use (the Windows virtual-key numbering: 37 left, 39 right, 13 Enter).
int keyCodeOf(int qtKey);

}  // namespace ui
