#include "ui/movie_slot.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <functional>

#include "media/swf/swf.h"
#include "ui/control.h"
#include "ui/letterbox.h"

namespace ui {

namespace {

// Small movies only keep their frames and players: the child's 89 x 89 box (on the 640 x 480 picture) is shown
// again and again. Its frames are kept at the size they are shown: 31 KB a frame in a window, 160 KB on a 1080p
// board in full screen; a loop whose frames at that size would pass kMostLoopBytes is drawn afresh instead.
constexpr qint64 kMostPixels = qint64{128} * 128;
constexpr size_t kMostFrames = 120;
constexpr qint64 kMostLoopBytes = qint64{8} << 20;
// How long drawing one movie frame may take: past it the frame is not shown, and the window answers keys and the
// close box in between. Far more than any frame of our movies takes.
constexpr int kFrameMs = 250;

// Draws a movie frame (or the changed part of one) into its image, and returns when it is done.
// Qt's raster engine hands every antialiased fill taller than a few rows to its global thread pool in slices and
// waits for them; a movie frame is dozens of such fills, so on a frame of small changes the hand-offs and
// wake-ups cost more than the filling itself (a fifth of a talking movie's time). A painter working on a thread
// of that pool fills on its own thread: so the whole frame is drawn there, for one hand-off instead of dozens.
void drawOnPoolThread(QImage& image, const std::function<void(QPainter&)>& draw) {
  QThreadPool* pool = QThreadPool::globalInstance();
  auto drawAll = [&] {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
  };
  if (!pool || pool->contains(QThread::currentThread())) {
    drawAll();
    return;
  }
  QSemaphore done;
  pool->start([&] {
    drawAll();
    done.release();
  });
  done.acquire();
}

// A movie in a box this small on the picture is shown again and again (the child turns or steps at every key).
bool small(const AnimationPlayer& control) { return qint64(px(control.Width())) * px(control.Height()) <= kMostPixels; }

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

std::shared_ptr<const swf::Movie> MovieShelf::movie(const QString& url) {
  auto& held = files_[url];
  if (!held) held = swf::loadMovieFile(url);
  return held;
}

std::vector<QImage>& MovieShelf::loop(const QString& url, QSize pixels, size_t length) {
  Loop& loop = loops_[url];
  if (loop.pixels != pixels) {
    loop.pixels = pixels;
    loop.frames.assign(length, QImage());
  }
  return loop.frames;
}

void MovieShelf::clear() {
  loops_.clear();
  files_.clear();
}

// ---------------------------------------------------------------------------------------------------------------

MovieSlot::MovieSlot(AnimationPlayer& control) : control_(&control) {}
MovieSlot::~MovieSlot() = default;

void MovieSlot::load(const QString& url, MovieShelf& shelf) {
  running_ = false;
  stale_ = true;
  url_ = url;
  pointed_ = false;
  std::unique_ptr<swf::Player>& player = players_[url];
  if (player) {
    player->seek(0);  // as a new player of the movie
  } else if (auto movie = shelf.movie(url)) {
    player = std::make_unique<swf::Player>(std::move(movie));
  }
  player_ = player.get();
  // A large movie's player goes once another movie is shown.
  if (!small(*control_)) std::erase_if(players_, [&](const auto& p) { return p.second.get() != player_; });
  if (player_) rate256_ = std::max(1, int(std::lround(player_->frameRate() * 256)));
}

void MovieSlot::setRunning(bool on, qint64 now) {
  if (on && !running_) {
    started_ = now;
    frames_ = 0;
  }
  running_ = on;
}

void MovieSlot::countFrame(qint64 now) {
  ++frames_;
  if (due() <= now) {
    started_ = now;
    frames_ = 0;
  }
}

bool MovieSlot::wantsClock() const { return player_ && player_->animates() && !player_->stopped(); }

QImage* MovieSlot::keptFrame(MovieShelf& shelf) {
  if (pointed_ || url_.isEmpty() || !player_) return nullptr;
  const QSize pixels = frame_.size();
  const size_t length = player_->movie() ? player_->movie()->timeline.frames.size() : 0;
  if (!small(*control_) || length == 0 || length > kMostFrames) return nullptr;
  if (qint64(length) * pixels.width() * pixels.height() * 4 > kMostLoopBytes) return nullptr;
  std::vector<QImage>& frames = shelf.loop(url_, pixels, length);
  const size_t at = size_t(std::max(0, player_->currentFrame()));
  return at < frames.size() ? &frames[at] : nullptr;
}

const QImage& MovieSlot::frame(QSize size, qreal dpr, MovieShelf& shelf) {
  const QSize pixels = size * dpr;
  if (!player_ || (!stale_ && frame_.size() == pixels)) return frame_;
  if (frame_.size() != pixels) frame_ = QImage(pixels, QImage::Format_RGB32);
  frame_.setDevicePixelRatio(dpr);
  const QRectF target(0, 0, size.width(), size.height());
  // A small movie loaded again (the child turns or steps at every key) starts on a frame drawn before.
  QImage* kept = keptFrame(shelf);
  bool whole = true;
  if (kept && !kept->isNull()) {
    frame_ = *kept;
  } else {
    drawOnPoolThread(frame_, [&](QPainter& fp) { whole = paintInTime(fp, target); });
    if (kept && whole) *kept = frame_;
  }
  player_->takeChanged(target);  // all of it is shown now
  stale_ = !whole;               // what was drawn in time is shown; the next frame is drawn whole again
  return frame_;
}

// One movie frame: the player moves on, and only what it changed is drawn, once, into the frame; the window then
// copies just that area (with the controls above and below it drawn in their order).
QRegion MovieSlot::advance(QSize size, qreal dpr, MovieShelf& shelf) {
  if (!player_) return {};
  player_->advance();
  QRegion changed = showChanges(size, dpr, shelf);
  if (player_->stopped()) running_ = false;  // until the pointer wakes one of its buttons
  return changed;
}

QRegion MovieSlot::pointer(swf::PointerEvent what, QPointF at, QSize size, qreal dpr, MovieShelf& shelf) {
  if (!player_) return {};
  player_->pointer(what, at, QRectF(0, 0, size.width(), size.height()));
  if (what != swf::PointerEvent::Leave) pointed_ = true;
  return showChanges(size, dpr, shelf);
}

// Draws what the movie changed since it was last drawn (a frame, or a button the pointer reached).
QRegion MovieSlot::showChanges(QSize size, qreal dpr, MovieShelf& shelf) {
  if (stale_ || frame_.size() != size * dpr) {
    stale_ = true;
    return QRegion(QRect(QPoint(), size));
  }
  const QRectF target(0, 0, size.width(), size.height());
  const QRegion changed = player_->takeChanged(target);
  QImage* kept = keptFrame(shelf);
  if (kept && !kept->isNull()) {
    frame_ = *kept;  // drawn on an earlier loop
    return changed;
  }
  if (!changed.isEmpty() && !drawChanges(changed, target)) return {};  // the last frame stays
  if (kept) *kept = frame_;
  return changed;
}

bool MovieSlot::drawChanges(const QRegion& changed, const QRectF& target) {
  // Each shape that moved is prepared whatever the clip, so one rectangle around the changes costs less than many
  // small ones; only where the changes lie far apart are they drawn apart. What is drawn reaches the frame's left
  // edge, so that it equals a full drawing to the last bit (gradients); the window still copies only what changed.
  const QRegion repaint = swf::Player::repaintArea(changed, target);
  const QRect around = repaint.boundingRect();
  qint64 area = 0;
  for (const QRect& r : repaint) area += qint64(r.width()) * r.height();
  // A frame not drawn in time is not shown: the last one stays, and the next is drawn whole.
  const qreal dpr = frame_.devicePixelRatio();
  const QRect pixels = QRectF(QPointF(around.topLeft()) * dpr, QSizeF(around.size()) * dpr).toAlignedRect();
  const QImage last = frame_.copy(pixels);
  bool whole = true;
  drawOnPoolThread(frame_, [&](QPainter& fp) {
    if (2 * area >= qint64(around.width()) * around.height())
      fp.setClipRect(around);
    else
      fp.setClipRegion(repaint);
    whole = paintInTime(fp, target);
  });
  if (!whole) {
    QPainter back(&frame_);
    back.setCompositionMode(QPainter::CompositionMode_Source);
    back.drawImage(QRectF(QPointF(pixels.topLeft()) / dpr, QSizeF(pixels.size()) / dpr), last);
    stale_ = true;
  }
  return whole;
}

bool MovieSlot::paintInTime(QPainter& p, const QRectF& target) {
  painter_.setDeadline(QDeadlineTimer(kFrameMs));
  return painter_.paint(*player_, p, target);
}

}  // namespace ui
