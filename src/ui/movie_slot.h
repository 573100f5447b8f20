#pragma once

#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QSize>
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "media/swf/swf.h"

class QPainter;

namespace ui {

class AnimationPlayer;

// The movie files a window has shown, kept parsed while it is open (the child's movies change at every key), and the
// frames kept of its small movies.
class MovieShelf {
 public:
  // The movie in a file: read and parsed the first time this window shows it, taken from the shelf after that
  // without a look at the file system. Null when the file cannot be read (and it is tried again next time).
  std::shared_ptr<const swf::Movie> movie(const QString& url);
  // The frames of a small movie as drawn, by the frame of its main timeline, at `pixels` (device pixels): a movie
  // loops without a jump (the clips inside our movies divide its length), so a frame drawn once shows the same on
  // every later loop, and a walk of the child costs nothing after its first loop. Frames that change nothing share
  // one image. Frames kept at another size are let go.
  std::vector<QImage>& loop(const QString& url, QSize pixels, size_t length);
  void clear();

 private:
  struct Loop {
    QSize pixels;
    std::vector<QImage> frames;
  };
  std::map<QString, std::shared_ptr<const swf::Movie>> files_;
  std::map<QString, Loop> loops_;
};

// One movie shown in an animation player control: its player, its clock, and its current frame as drawn.
//
// The frame is drawn at the device pixels of the window box the control takes, once and only where the movie
// changed; the window copies from it, so a piece falling past the child redraws no shapes. Positions and regions are
// in the coordinates of that box (window pixels, its top-left corner at 0,0).
class MovieSlot {
 public:
  explicit MovieSlot(AnimationPlayer& control);
  ~MovieSlot();
  MovieSlot(const MovieSlot&) = delete;
  MovieSlot& operator=(const MovieSlot&) = delete;

  AnimationPlayer& control() const { return *control_; }
  // Null when the file held no readable movie.
  swf::Player* player() const { return player_; }

  // Shows the movie in `url` from its first frame. A small movie shown here before starts again on the player that
  // showed it, which already knows the movie, and on its first frame as drawn before.
  void load(const QString& url, MovieShelf& shelf);

  // The movie's clock, on the window's: its frames come at `started` + n / rate, so that they keep their exact
  // times. Off while the movie is not running (hidden, held, or stopped until the pointer wakes a button).
  bool running() const { return running_; }
  void setRunning(bool on, qint64 now);
  // When the next frame is due, in milliseconds of the window's clock.
  qint64 due() const { return started_ + ((frames_ + 1) * 256000 + rate256_ - 1) / rate256_; }
  // Counts the frame due, as shown at `now`: a wake-up that came late does not replay the frames it missed.
  void countFrame(qint64 now);

  // A whole drawing is needed (a new movie, a new scale) when the frame is next shown.
  void invalidate() { stale_ = true; }
  // The frame for a box of `size` window pixels at `dpr`, drawn now if it must be.
  const QImage& frame(QSize size, qreal dpr, MovieShelf& shelf);
  // One frame on; what changed in the box (all of it when the frame is to be drawn whole).
  QRegion advance(QSize size, qreal dpr, MovieShelf& shelf);
  // The pointer over the box (or leaving it); what changed in the box.
  QRegion pointer(swf::PointerEvent what, QPointF at, QSize size, qreal dpr, MovieShelf& shelf);
  // Whether it has frames to show on a clock: it animates and has not stopped.
  bool wantsClock() const;

 private:
  QRegion showChanges(QSize size, qreal dpr, MovieShelf& shelf);
  QImage* keptFrame(MovieShelf& shelf);
  // False when the frame was not drawn in time: the last one is put back, to be drawn whole next time.
  bool drawChanges(const QRegion& changed, const QRectF& target);
  bool paintInTime(QPainter& p, const QRectF& target);

  AnimationPlayer* control_;
  // The players of the small movies shown here, by file, and the one showing now.
  std::map<QString, std::unique_ptr<swf::Player>> players_;
  swf::Player* player_ = nullptr;
  swf::Painter painter_;  // draws the player's frames, keeping what stays the same from one to the next
  QString url_;
  bool running_ = false;
  int rate256_ = 256;  // frames a second, in 1/256, as movies give their rate
  qint64 started_ = 0, frames_ = 0;
  QImage frame_;
  bool stale_ = true;
  bool pointed_ = false;  // the pointer reached it: its buttons may change what a frame shows
};

}  // namespace ui
