#include "ui/view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSemaphore>
#include <QThreadPool>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <limits>

#include "media/swf/swf.h"
#include "ui/fonts.h"

namespace ui {

namespace {

constexpr int kClientWidth = 640, kClientHeight = 480;
constexpr int kMaxCatchUpTicks = 10;
// The picture rate while pieces fall: the 10 ms movement timer wakes the program 25 times a second with four ticks
// each, and each picture shows them with any movie frame that came due in between.
constexpr int kPictureMilliseconds = 40;
// A movie frame due this soon after a wake-up is shown by it, so that movies whose frames fall close together (and
// a movie and a timer) share their pictures.
constexpr int kTogetherMilliseconds = 8;
// Changes are drawn as soon as the event that made them ends: the changes of a wake-up in its one picture, and
// those of a key or the pointer at once.
constexpr int kFrameMilliseconds = 0;
const QColor kButtonFace(0xF0, 0xF0, 0xF0);  // the screens' background where no picture covers them
const QColor kWindowBackground(Qt::white);   // picture boxes and text boxes
const QColor kButtonText(Qt::black);         // labels
const QColor kNoMovie(0xC8, 0xC8, 0xC8);     // an animation player without a readable movie
// The keyboard's focus frame: blue on a white edge, to be seen on any picture, just outside its control.
constexpr int kFocusGap = 2, kFocusPen = 3, kFocusEdge = 5;
constexpr int kFocusMargin = kFocusGap + kFocusEdge + 2;
const QColor kFocusColour(0x15, 0x4F, 0xC8);

int px(float twips) { return int(std::lround(double(twips) / kTwipsPerPixel)); }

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

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

void TimerClock::start(qint64 now) {
  if (running_) return;
  running_ = true;
  start_ = now;
  delivered_ = 0;
}

void TimerClock::skipStall(qint64 now) {
  const qint64 due = (now - start_) / interval();
  const qint64 most = kMaxCatchUpTicks + std::max(1, kPictureMilliseconds / interval());
  if (due - delivered_ > most) delivered_ = due - most;
}

void TimerClock::tick() {
  ++delivered_;
  Timer* t = timer_;
  Screen& s = t->screen();
  if (s.loaded() && t->Enabled()) s.program().event([&] { s.raiseTimer(*t); });
}

// ---------------------------------------------------------------------------------------------------------------

struct ScreenView::Movie {
  AnimationPlayer* control;
  std::unique_ptr<swf::Player> player;
  // On the window's clock: its frames come at `started` + n / rate, counted in 1/256 frames a second as movies
  // give their rate, so that the frames keep their exact times.
  bool running = false;
  int rate256 = 256;
  qint64 started = 0, frames = 0;
  qint64 due() const { return started + ((frames + 1) * 256000 + rate256 - 1) / rate256; }
  // The current frame as drawn, at device pixels of the scale in use: a movie frame is drawn into it once (only
  // where it changed), and the window copies from it, so a piece falling past the child redraws no shapes.
  QImage frame;
  bool stale = true;  // the whole frame must be drawn again (a new movie, a new scale)
  QString url;
  bool pointed = false;  // the pointer reached it: its buttons may change what a frame shows
};

namespace {

// The area of a movie frame that changed since the last call, in the cached frame's coordinates. A player that
// cannot tell reports the whole frame.
template <class P>
QRegion changedArea(P& player, const QRectF& target) {
  if constexpr (requires { player.takeChanged(target); })
    return player.takeChanged(target);
  else
    return QRegion(target.toAlignedRect());
}

template <class P>
bool movieStopped(const P& player) {
  if constexpr (requires { player.stopped(); })
    return player.stopped();
  else
    return false;
}

enum class Pointer { Move, Down, Up, Leave };

template <class P>
void tellMovie(P& player, Pointer what, QPointF pos, const QRectF& target) {
  if constexpr (requires { player.pointerMove(pos, target); }) {
    switch (what) {
      case Pointer::Move:
        player.pointerMove(pos, target);
        break;
      case Pointer::Down:
        player.pointerDown(pos, target);
        break;
      case Pointer::Up:
        player.pointerUp(pos, target);
        break;
      case Pointer::Leave:
        player.pointerLeave();
        break;
    }
  } else {
    (void)player, (void)what, (void)pos, (void)target;
  }
}

constexpr int kCloseButtonSize = 56;   // big enough for a child's finger
constexpr int kCloseButtonMargin = 4;  // from the screen's top and right edges
const QColor kBand(0x20, 0x20, 0x20);  // beside the picture in full screen

}  // namespace

ScreenView::ScreenView(Screen& screen, WidgetViews* views) : QWidget(nullptr), screen_(&screen), views_(views) {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(screen.definition().caption);
  setFixedSize(kClientWidth, kClientHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  if (views_ && views_->clock) {
    now_ = views_->clock;
  } else {
    ownClock_.start();
    now_ = [this] { return ownClock_.elapsed(); };
  }
  wakeTimer_.setSingleShot(true);
  wakeTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&wakeTimer_, &QTimer::timeout, this, [this] { wake(); });
  frameTimer_.setSingleShot(true);
  frameTimer_.setTimerType(Qt::PreciseTimer);
  frameTimer_.setInterval(kFrameMilliseconds);
  QObject::connect(&frameTimer_, &QTimer::timeout, this, [this] { flushPending(); });
  if (views_) views_->open_.push_back(this);

  for (Control* c : screen.controls()) {
    if (c->kind() == Kind::Timer) {
      auto* timer = static_cast<Timer*>(c);
      auto clock = std::make_unique<TimerClock>(*timer);
      TimerClock* raw = clock.get();
      timer->onEnabledChanged = [this, raw](bool on) {
        on ? raw->start(now_()) : raw->stop();
        scheduleWake();
      };
      if (timer->Enabled()) raw->start(now_());
      clocks_.push_back(std::move(clock));
    } else if (c->kind() == Kind::AnimationPlayer) {
      auto* player = static_cast<AnimationPlayer*>(c);
      player->onMovie = [this, player](const QString& url) { loadMovie(*player, url); };
    }
  }
  scheduleWake();
}

ScreenView::~ScreenView() {
  if (views_) std::erase(views_->open_, this);
}

void ScreenView::detach() {
  for (auto& clock : clocks_) clock->stop();
  wakeTimer_.stop();
  pointerMovie_ = nullptr;
  movies_.clear();
  loops_.clear();
  movieFiles_.clear();
  frameTimer_.stop();
  screen_ = nullptr;
  buttonHeld_ = false;
  hide();
  background_.reset();
  if (views_) std::erase(views_->open_, this);
  views_ = nullptr;
}

void ScreenView::showCentred() {
  // The client area goes to the centre of the screen's free area; the title bar sits just above it.
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QPoint centre = s->availableGeometry().center();
    windowedGeometry_ = QRect(centre - QPoint(kClientWidth / 2, kClientHeight / 2), QSize(kClientWidth, kClientHeight));
    setGeometry(windowedGeometry_);
  }
  if (views_ && views_->fullScreen()) {
    applyMode(true);
  } else {
    show();
  }
  raise();
  activateWindow();
  setFocus();
}

void ScreenView::applyMode(bool fullScreen) {
  if (fullScreen == fullScreen_ && (isVisible() || !fullScreen)) return;
  fullScreen_ = fullScreen;
  if (fullScreen) {
    if (!isFullScreen() && isVisible()) windowedGeometry_ = geometry();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Without a window manager nothing else would make the window cover the screen.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) setGeometry(s->geometry());
    showFullScreen();
  } else {
    showNormal();
    setFixedSize(kClientWidth, kClientHeight);
    if (windowedGeometry_.isValid()) setGeometry(windowedGeometry_);
  }
  closePressed_ = closeHover_ = false;
  update();
}

void ScreenView::bringToFront() {
  if (isMinimized()) fullScreen_ ? showFullScreen() : showNormal();
  raise();
  activateWindow();
}

void ScreenView::resizeEvent(QResizeEvent*) {
  const qreal s = std::min(qreal(width()) / kClientWidth, qreal(height()) / kClientHeight);
  const qreal scale = s > 0 ? s : 1.0;
  const QPoint origin(int(std::lround((width() - kClientWidth * scale) / 2)),
                      int(std::lround((height() - kClientHeight * scale) / 2)));
  if (scale == scale_ && origin == origin_) return;
  scale_ = scale;
  origin_ = origin;
  for (auto& m : movies_) m->stale = true;
  update();
}

QPointF ScreenView::toPicture(QPointF windowPoint) const { return (windowPoint - QPointF(origin_)) / scale_; }

QRect ScreenView::toWindow(const QRect& r) const {
  // The corner is rounded and the size scaled on its own, so that a picture keeps one size wherever it moves.
  return QRect(origin_.x() + int(std::lround(r.x() * scale_)), origin_.y() + int(std::lround(r.y() * scale_)),
               int(std::lround(r.width() * scale_)), int(std::lround(r.height() * scale_)));
}

QRect ScreenView::windowArea(const QRect& r) const {
  if (scale_ == 1.0) return r.translated(origin_);
  const QRect outer(
      QPoint(origin_.x() + int(std::floor(r.x() * scale_)), origin_.y() + int(std::floor(r.y() * scale_))),
      QPoint(origin_.x() + int(std::ceil((r.x() + r.width()) * scale_)),
             origin_.y() + int(std::ceil((r.y() + r.height()) * scale_))));
  return outer.united(toWindow(r));
}

QRect ScreenView::closeButtonRect() const {
  if (!fullScreen_) return {};
  return QRect(width() - kCloseButtonMargin - kCloseButtonSize, kCloseButtonMargin, kCloseButtonSize, kCloseButtonSize);
}

QRect ScreenView::pixelRect(const Control& c) const {
  QPoint origin;
  for (const Control* f = c.frame(); f; f = f->frame()) origin += QPoint(px(f->Left()), px(f->Top()));
  return QRect(origin.x() + px(c.Left()), origin.y() + px(c.Top()), px(c.Width()), px(c.Height()));
}

void ScreenView::controlChanged(const Control& c, const QRectF& before, bool geometryOnly) {
  if (!screen_ || !isVisible()) return;
  const QRect now = pixelRect(c);
  QPoint origin = now.topLeft() - QPoint(px(c.Left()), px(c.Top()));
  const QRect was(origin.x() + px(float(before.x())), origin.y() + px(float(before.y())), px(float(before.width())),
                  px(float(before.height())));
  if (geometryOnly && was == now) return;  // moved less than a pixel: nothing to draw
  bool seen = true;
  for (const Control* f = c.frame(); f; f = f->frame()) seen = seen && f->Visible();
  if (!seen) return;
  if (geometryOnly && !c.Visible()) return;  // a hidden control moving draws nothing
  if (&c == screen_->keyFocus()) {           // its focus frame goes with it
    pending_.push_back(windowArea(was.adjusted(-kFocusMargin, -kFocusMargin, kFocusMargin, kFocusMargin)));
    pending_.push_back(windowArea(now.adjusted(-kFocusMargin, -kFocusMargin, kFocusMargin, kFocusMargin)));
  }
  // A piece moving down by a pixel overlaps where it was: one rectangle covers both.
  if (was.intersects(now)) {
    pending_.push_back(windowArea(was.united(now)));
  } else {
    pending_.push_back(windowArea(was));
    pending_.push_back(windowArea(now));
  }
  if (!frameTimer_.isActive()) frameTimer_.start();
}

QRegion ScreenView::pendingRegion() const {
  // Joined in pairs, so that each union stays small: adding 40 pieces one by one to a growing region costs far more.
  std::vector<QRegion> level(pending_.begin(), pending_.end());
  while (level.size() > 1) {
    std::vector<QRegion> next;
    next.reserve((level.size() + 1) / 2);
    for (size_t i = 0; i + 1 < level.size(); i += 2) next.push_back(level[i].united(level[i + 1]));
    if (level.size() % 2) next.push_back(std::move(level.back()));
    level = std::move(next);
  }
  return level.empty() ? QRegion() : level.front();
}

void ScreenView::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  // Only the controls that touch what is being redrawn are drawn: the pieces' small rectangles are spread over the
  // whole field, so their bounding rectangle would take in nearly everything.
  const QRegion& dirty = e->region();
  const QRect picture = pictureRect();
  // What lies under everything is laid rectangle by rectangle, each clipped to itself: under a clip of many
  // rectangles Qt fills span by span and hands a large fill to its pool threads, waking them for every picture;
  // a single rectangle is copied here at once.
  for (const QRect& r : dirty.subtracted(picture)) {
    p.setClipRect(r);
    p.fillRect(r, kBand);
  }
  if (!background_ && screen_ && !screen_->definition().background.isEmpty())
    background_ = makePicture(screen_->name(), screen_->definition().background);
  const qreal dpr = devicePixelRatioF();
  const QImage* background = background_ ? &background_->image(picture.size() * dpr, dpr) : nullptr;
  for (const QRect& r : dirty.intersected(picture)) {
    p.setClipRect(r);
    if (background && !background->isNull()) {
      const QRectF source(QPointF(r.topLeft() - picture.topLeft()) * dpr, QSizeF(r.size()) * dpr);
      p.drawImage(QRectF(r), *background, source);
    } else {
      p.fillRect(r, kButtonFace);
    }
  }
  if (screen_) {
    p.setClipRegion(dirty.intersected(picture));
    paintLayer(p, screen_->windowlessLayer(), dirty, {});
    paintLayer(p, screen_->windowedLayer(), dirty, {});
    paintFocusMark(p, dirty);
  }
  if (fullScreen_ && dirty.intersects(closeButtonRect())) {
    p.setClipRegion(dirty);
    paintCloseButton(p);
  }
}

void ScreenView::paintFocusMark(QPainter& p, const QRegion& dirty) {
  const Control* c = screen_->focusMark();
  if (!c) return;
  p.save();
  p.setClipRegion(dirty);
  p.translate(origin_);  // drawn on the picture's grid, scaled with it
  p.scale(scale_, scale_);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  const int out = kFocusGap + kFocusPen / 2 + 1;
  const QRectF frame = QRectF(pixelRect(*c)).adjusted(-out, -out, out - 1, out - 1);
  p.setPen(QPen(Qt::white, kFocusEdge));
  p.drawRoundedRect(frame, 4, 4);
  p.setPen(QPen(kFocusColour, kFocusPen));
  p.drawRoundedRect(frame, 4, 4);
  p.restore();
}

void ScreenView::keyFocusChanged(const Control* was, const Control* now) {
  if (!screen_ || !isVisible()) return;
  for (const Control* c : {was, now})
    if (c)
      pending_.push_back(windowArea(pixelRect(*c).adjusted(-kFocusMargin, -kFocusMargin, kFocusMargin, kFocusMargin)));
  if (!frameTimer_.isActive()) frameTimer_.start();
}

void ScreenView::paintCloseButton(QPainter& p) {
  const QRectF r = closeButtonRect();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 0xC0), 2));
  p.setBrush(closeHover_ ? QColor(0xC6, 0x28, 0x28) : QColor(0x40, 0x40, 0x40, 0xE0));
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 10, 10);
  const qreal arm = r.width() * 0.22;
  p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(r.center() + QPointF(-arm, -arm), r.center() + QPointF(arm, arm));
  p.drawLine(r.center() + QPointF(-arm, arm), r.center() + QPointF(arm, -arm));
}

void ScreenView::paintLayer(QPainter& p, const std::vector<Control*>& layer, const QRegion& dirty, QPoint origin) {
  // Layers list their controls front to back: draw from the back.
  for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
    const Control& c = **it;
    if (!c.Visible()) continue;
    const QRect r = QRect(origin.x() + px(c.Left()), origin.y() + px(c.Top()), px(c.Width()), px(c.Height()));
    const QRect w = toWindow(r);
    if (!dirty.intersects(windowArea(r))) continue;
    p.save();
    p.setClipRect(w, Qt::IntersectClip);
    paintControl(p, c, r, w);
    if (c.kind() == Kind::Frame) {
      paintLayer(p, c.windowlessChildren, dirty, r.topLeft());
      paintLayer(p, c.windowedChildren, dirty, r.topLeft());
    }
    p.restore();
  }
}

// `r` is the control's place on the picture, `w` in the window.
void ScreenView::paintControl(QPainter& p, const Control& c, const QRect& r, const QRect& w) {
  const qreal dpr = devicePixelRatioF();
  // Drawing on the picture's own grid, for what is drawn as vectors (text, lines) at any scale.
  const auto onPicture = [&] {
    p.translate(origin_);
    p.scale(scale_, scale_);
  };
  switch (c.kind()) {
    case Kind::Image:
    case Kind::PictureBox:
      if (c.kind() == Kind::PictureBox) p.fillRect(w, kWindowBackground);
      if (c.picture()) {
        // A stretched picture fills the control; any other keeps its own size, scaled, from the top-left corner.
        const QSize size = c.kind() == Kind::Image && c.stretch()
                               ? w.size()
                               : toWindow(QRect(QPoint(), c.picture()->pixelSize())).size();
        p.drawImage(w.topLeft(), c.picture()->image(size * dpr, dpr));
      }
      break;
    case Kind::Label: {
      const auto& label = static_cast<const Label&>(c);
      onPicture();
      p.setFont(labelFont(c.definition().font, c.definition().fontPoints));
      p.setPen(kButtonText);
      const int flags = int(Qt::AlignLeft | Qt::AlignTop) | (c.definition().autoSize ? 0 : int(Qt::TextWordWrap));
      p.drawText(c.definition().autoSize ? QRect(r.topLeft(), QSize(10000, r.height())) : r, flags, label.Caption());
      break;
    }
    case Kind::TextBox:
      p.fillRect(w, kWindowBackground);
      onPicture();
      p.setPen(QColor(0x80, 0x80, 0x80));
      p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
      break;
    case Kind::Frame:
      p.fillRect(w, kButtonFace);
      break;
    case Kind::AnimationPlayer: {
      Movie* movie = movieOf(c);
      if (!movie || !movie->player) {
        p.fillRect(w, kNoMovie);
        break;
      }
      const QSize pixels = w.size() * dpr;
      if (movie->stale || movie->frame.size() != pixels) {
        if (movie->frame.size() != pixels) movie->frame = QImage(pixels, QImage::Format_RGB32);
        movie->frame.setDevicePixelRatio(dpr);
        const QRectF target(0, 0, w.width(), w.height());
        // A small movie loaded again (the child turns or steps at every key) starts on a frame drawn before.
        QImage* kept = keptFrame(*movie);
        if (kept && !kept->isNull()) {
          movie->frame = *kept;
        } else {
          drawOnPoolThread(movie->frame, [&](QPainter& fp) { movie->player->paint(fp, target); });
          if (kept) *kept = movie->frame;
        }
        changedArea(*movie->player, target);  // all of it is shown now
        movie->stale = false;
      }
      p.drawImage(w.topLeft(), movie->frame);
      break;
    }
    case Kind::MultimediaControl:
      p.fillRect(w, kButtonFace);
      break;
    default:
      break;
  }
}

ScreenView::Movie* ScreenView::movieOf(const Control& c) const {
  for (const auto& m : movies_)
    if (m->control == &c) return m.get();
  return nullptr;
}

void ScreenView::loadMovie(AnimationPlayer& control, const QString& url) {
  Movie* m = movieOf(control);
  if (!m) {
    movies_.push_back(std::make_unique<Movie>());
    m = movies_.back().get();
    m->control = &control;
  }
  m->running = false;
  if (pointerMovie_ == m) pointerMovie_ = nullptr;
  auto movie = swf::loadMovieFile(url);
  if (movie && std::find(movieFiles_.begin(), movieFiles_.end(), movie) == movieFiles_.end())
    movieFiles_.push_back(movie);
  m->player = movie ? std::make_unique<swf::Player>(std::move(movie)) : nullptr;
  m->stale = true;
  m->url = url;
  m->pointed = false;
  if (m->player) m->rate256 = std::max(1, int(std::lround(double(m->player->frameRate()) * 256)));
  updateMoviesRunning();
  update(windowArea(pixelRect(control)));
}

// One movie frame: the player moves on, and only what it changed is drawn, once, into the cached frame; the window
// then copies just that area (with the controls above and below it drawn in their order).
void ScreenView::advanceMovie(Movie& m) {
  if (!m.player) return;
  m.player->advance();
  showMovieChanges(m);
  if (movieStopped(*m.player)) m.running = false;  // until the pointer wakes one of its buttons
}

// Draws what the movie changed since it was last drawn (a frame, or a button the pointer reached).
void ScreenView::showMovieChanges(Movie& m) {
  if (!m.player) return;
  const QRect w = toWindow(pixelRect(*m.control));
  const qreal dpr = devicePixelRatioF();
  if (m.stale || m.frame.size() != w.size() * dpr) {
    m.stale = true;
    update(w);
    return;
  }
  const QRectF target(0, 0, w.width(), w.height());
  const QRegion changed = changedArea(*m.player, target);
  QImage* kept = keptFrame(m);
  if (kept && !kept->isNull()) {
    m.frame = *kept;  // drawn on an earlier loop
    if (!changed.isEmpty()) update(changed.translated(w.topLeft()));
    return;
  }
  if (changed.isEmpty()) {
    if (kept) *kept = m.frame;
    return;
  }
  // Each shape that moved is prepared whatever the clip, so one rectangle around the changes costs less than many
  // small ones; only where the changes lie far apart are they drawn apart. What is drawn reaches the frame's left
  // edge, so that it equals a full drawing to the last bit (gradients); the window still copies only what changed.
  const QRegion repaint = swf::Player::repaintArea(changed, target);
  const QRect around = repaint.boundingRect();
  qint64 area = 0;
  for (const QRect& r : repaint) area += qint64(r.width()) * r.height();
  drawOnPoolThread(m.frame, [&](QPainter& fp) {
    if (2 * area >= qint64(around.width()) * around.height())
      fp.setClipRect(around);
    else
      fp.setClipRegion(repaint);
    m.player->paint(fp, target);
  });
  if (kept) *kept = m.frame;
  update(changed.translated(w.topLeft()));
}

QImage* ScreenView::keptFrame(const Movie& m) {
  // Small movies only: the child's 89 x 89 box is 31 KB a frame.
  constexpr qint64 kMostPixels = qint64{128} * 128;
  constexpr size_t kMostFrames = 120;
  if (m.pointed || m.url.isEmpty() || !m.player) return nullptr;
  const QSize pixels = m.frame.size();
  const size_t length = m.player->movie() ? m.player->movie()->timeline.frames.size() : 0;
  if (qint64(pixels.width()) * pixels.height() > kMostPixels || length == 0 || length > kMostFrames) return nullptr;
  MovieLoop& loop = loops_[m.url];
  if (loop.pixels != pixels) {
    loop.pixels = pixels;
    loop.frames.assign(length, QImage());
  }
  const size_t at = size_t(std::max(0, m.player->currentFrame()));
  return at < loop.frames.size() ? &loop.frames[at] : nullptr;
}

bool ScreenView::movieTicking(const Control& player) const {
  const Movie* m = movieOf(player);
  return m && m->running;
}

void ScreenView::setMoviesRunning(bool on) {
  moviesHeld_ = !on;
  updateMoviesRunning();
}

void ScreenView::advanceMovies() {
  for (auto& m : movies_) advanceMovie(*m);
  scheduleWake();
}

void ScreenView::updateMoviesRunning() {
  // A movie advances only while its window can be seen.
  const bool seen = isVisible() && !isMinimized() && !moviesHeld_;
  for (auto& m : movies_) {
    const bool run = seen && m->player && m->player->animates() && !movieStopped(*m->player) && m->control->shown();
    if (run && !m->running) {
      m->started = now_();
      m->frames = 0;
    }
    m->running = run;
  }
  scheduleWake();
}

qint64 ScreenView::nextWake() const {
  constexpr qint64 kNever = std::numeric_limits<qint64>::max();
  qint64 next = kNever;
  const TimerClock* beat = nullptr;  // the first timer faster than the pictures sets their grid
  for (const auto& c : clocks_) {
    if (!c->running()) continue;
    next = std::min(next, c->nextDue());
    if (!beat && c->interval() < kPictureMilliseconds) beat = c.get();
  }
  for (const auto& m : movies_)
    if (m->running) next = std::min(next, m->due());
  if (next == kNever) return -1;
  if (beat) {
    // The first beat at or after `next`: a timer tick is never early.
    const qint64 since = next - beat->started();
    const qint64 beats = since <= 0 ? 0 : (since + kPictureMilliseconds - 1) / kPictureMilliseconds;
    next = beat->started() + beats * kPictureMilliseconds;
  }
  return next;
}

void ScreenView::scheduleWake() {
  const qint64 next = screen_ ? nextWake() : -1;
  if (next < 0) {
    wakeTimer_.stop();
    return;
  }
  wakeTimer_.start(int(std::clamp<qint64>(next - now_(), 0, std::numeric_limits<int>::max())));
}

void ScreenView::wake() {
  if (!screen_) return;
  // Should a tick open a box, its event loop goes on waking this window.
  wakeTimer_.start(kPictureMilliseconds);
  const qint64 now = now_();
  // The ticks first, by their times (a timer's own ticks and those of several timers). Each tick is taken when it is
  // raised, so that a box opened by one (whose event loop wakes the window again) leaves the next ticks to the wake-ups
  // it sees; a tick may also stop, restart or unload what follows.
  for (const auto& c : clocks_)
    if (c->running()) c->skipStall(now);
  while (screen_) {
    TimerClock* first = nullptr;
    for (const auto& c : clocks_)
      if (c->running() && c->nextDue() <= now && (!first || c->nextDue() < first->nextDue())) first = c.get();
    if (!first) break;
    first->tick();
  }
  if (!screen_) return;
  for (size_t i = 0; i < movies_.size(); ++i) {
    Movie& m = *movies_[i];
    if (!m.running || now + kTogetherMilliseconds < m.due()) continue;
    // One frame a wake-up: a wake-up that came late does not replay the frames it missed.
    ++m.frames;
    if (m.due() <= now) {
      m.started = now;
      m.frames = 0;
    }
    advanceMovie(m);
  }
  flushPending();
  scheduleWake();
}

void ScreenView::flushPending() {
  frameTimer_.stop();
  if (pending_.empty()) return;
  update(pendingRegion());
  pending_.clear();
}

void ScreenView::showEvent(QShowEvent*) { updateMoviesRunning(); }
void ScreenView::hideEvent(QHideEvent*) { updateMoviesRunning(); }
void ScreenView::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowStateChange) updateMoviesRunning();
  if (e->type() == QEvent::ActivationChange && !isActiveWindow()) releaseHeldButton();
  QWidget::changeEvent(e);
}

Control* ScreenView::controlAt(QPointF windowPoint) const {
  if (!screen_) return nullptr;
  const QPointF t = toTwips(windowPoint);
  return screen_->controlAt(t.x(), t.y());
}

ScreenView::Movie* ScreenView::movieAt(QPointF windowPoint) const {
  Control* c = controlAt(windowPoint);
  return c && c->kind() == Kind::AnimationPlayer ? movieOf(*c) : nullptr;
}

// Buttons inside a movie hear the pointer in the movie's own drawing coordinates. A button's new state shows at
// once, and a stopped movie that a button set playing goes back on its clock.
void ScreenView::pointerToMovies(QMouseEvent* e) {
  Movie* m = movieAt(e->position());
  if (pointerMovie_ != m) pointerLeftMovies();
  pointerMovie_ = m;
  if (!m || !m->player) return;
  const QRect w = toWindow(pixelRect(*m->control));
  const Pointer what = e->type() == QEvent::MouseButtonPress     ? Pointer::Down
                       : e->type() == QEvent::MouseButtonRelease ? Pointer::Up
                                                                 : Pointer::Move;
  if (what != Pointer::Move && e->button() != Qt::LeftButton) return;
  m->pointed = true;
  tellMovie(*m->player, what, e->position() - QPointF(w.topLeft()), QRectF(0, 0, w.width(), w.height()));
  showMovieChanges(*m);
  updateMoviesRunning();
}

void ScreenView::pointerLeftMovies() {
  Movie* m = pointerMovie_;
  pointerMovie_ = nullptr;
  if (!m || !m->player) return;
  tellMovie(*m->player, Pointer::Leave, {}, {});
  showMovieChanges(*m);
  updateMoviesRunning();
}

void ScreenView::setCloseHover(bool on) {
  if (on == closeHover_) return;
  closeHover_ = on;
  update(closeButtonRect());
}

void ScreenView::leaveEvent(QEvent*) {
  setCloseHover(false);
  pointerLeftMovies();
}

void ScreenView::mouseMoveEvent(QMouseEvent* e) {
  if (!screen_) return;
  const bool overClose = closeButtonRect().contains(e->position().toPoint());
  setCloseHover(overClose);
  Control* c = overClose ? nullptr : controlAt(e->position());
  setCursor(c && c->definition().pointer == MousePointer::UpArrow ? Qt::UpArrowCursor : Qt::ArrowCursor);
  if (overClose) {
    pointerLeftMovies();
    return;
  }
  pointerToMovies(e);
  Screen* s = screen_;
  const QPointF at = toTwips(e->position());
  s->program().event([&] { s->pointerMoved(at.x(), at.y()); });
}

void ScreenView::mousePressEvent(QMouseEvent* e) {
  if (!screen_ || e->button() != Qt::LeftButton || screen_->program().inEvent()) return;
  if (closeButtonRect().contains(e->position().toPoint())) {
    closePressed_ = true;
    return;
  }
  pointerToMovies(e);
  buttonHeld_ = true;
  Screen* s = screen_;
  const QPointF at = toTwips(e->position());
  s->program().event([&] { s->pointerPressed(at.x(), at.y()); });
}

void ScreenView::mouseReleaseEvent(QMouseEvent* e) {
  if (!screen_ || e->button() != Qt::LeftButton) return;
  if (closePressed_) {
    closePressed_ = false;
    if (closeButtonRect().contains(e->position().toPoint())) close();  // exactly as the window's close box
    return;
  }
  if (!buttonHeld_) return;
  pointerToMovies(e);
  buttonHeld_ = false;
  Screen* s = screen_;
  const QPointF at = toTwips(e->position());
  s->program().event([&] { s->pointerReleased(at.x(), at.y()); });
}

void ScreenView::releaseHeldButton() {
  // The window lost the pointer while the button was down (another window took over): the hold ends where the
  // pointer last was, as a release there; no click follows a release that did not come.
  if (!screen_ || !buttonHeld_ || screen_->program().inEvent()) return;
  buttonHeld_ = false;
  Screen* s = screen_;
  const QPointF at = toTwips(mapFromGlobal(QCursor::pos()));
  s->program().event([&] { s->pointerReleased(at.x(), at.y()); });
}

int keyCodeOf(int key) {
  switch (key) {
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:  // Shift+Tab
      return 9;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_Delete:
      return 46;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_End:
      return 35;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    default:
      break;
  }
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  return key & 0xFF;
}

namespace {
int16_t shiftState(Qt::KeyboardModifiers m) {
  return int16_t((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0));
}
}  // namespace

void ScreenView::keyPressEvent(QKeyEvent* e) {
  // F11 switches full screen on and off, Esc leaves it; the screen still hears both keys as any other.
  if (views_ && !e->isAutoRepeat()) {
    if (e->key() == Qt::Key_F11)
      views_->setFullScreen(!views_->fullScreen());
    else if (e->key() == Qt::Key_Escape && views_->fullScreen())
      views_->setFullScreen(false);
  }
  if (!screen_) return QWidget::keyPressEvent(e);
  Screen* s = screen_;
  const int16_t code = int16_t(keyCodeOf(e->key()));
  const int16_t shift = shiftState(e->modifiers());
  s->program().event([&] { s->keyPressed(code, shift); });
  if (!s->loaded() || !s->definition().keyPreview) return;
  int16_t ch = 0;
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
    ch = 13;
  else if (!e->text().isEmpty())
    ch = int16_t(e->text().at(0).unicode());
  if (ch != 0) s->program().event([&] { s->KeyPress(ch); });
}

void ScreenView::keyReleaseEvent(QKeyEvent* e) {
  // A held key repeats its key-down alone: the game shows the child walking from a key-down to the key-up, so a
  // release repeated with each key-down would flash the standing child between every two steps.
  if (!screen_ || !screen_->definition().keyPreview || e->isAutoRepeat()) return QWidget::keyReleaseEvent(e);
  Screen* s = screen_;
  const int16_t code = int16_t(keyCodeOf(e->key()));
  const int16_t shift = shiftState(e->modifiers());
  s->program().event([&] { s->KeyUp(code, shift); });
}

void ScreenView::closeEvent(QCloseEvent* e) {
  e->ignore();
  // While one of the program's own boxes is open, its event is still running: the close waits for the box.
  if (!screen_ || screen_->program().inEvent()) return;
  Screen* s = screen_;
  s->program().event([s] { s->Unload(); });
}

// ---------------------------------------------------------------------------------------------------------------

void sendPicturesOverTheConnection() {
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

WidgetViews::~WidgetViews() {
  for (ScreenView* v : open_) v->views_ = nullptr;
}

std::unique_ptr<ScreenView> WidgetViews::create(Screen& screen) { return std::make_unique<ScreenView>(screen, this); }

void WidgetViews::setFullScreen(bool on) {
  fullScreen_ = on;
  const std::vector<ScreenView*> open = open_;  // a window may go away while another one changes
  for (ScreenView* v : open)
    if (v->isVisible() || v->inFullScreen() != on) v->applyMode(on);
  // The front window keeps the keyboard.
  if (QWidget* active = QApplication::activeWindow()) active->activateWindow();
}

float WidgetViews::screenWidth(const Screen& screen) const {
  // Without a window manager the platform reports no border: assume the 3-pixel borders of the definitions.
  const ScreenView* v = screen.view();
  if (!v) return kDefinedScreenWidth;
  if (fullScreen_ || v->inFullScreen() || v->width() != kClientWidth)
    return windowedWidth_ > 0 ? windowedWidth_ : kDefinedScreenWidth;
  const int outer = v->frameGeometry().width();
  if (outer <= v->width()) return kDefinedScreenWidth;
  windowedWidth_ = float(outer * kTwipsPerPixel);
  return windowedWidth_;
}

namespace {
// A box belongs to the program's front window: it opens centred above it (full screen too) and stays above it.
// Only the platform window is tied to it, so that a window going away never takes the box with it.
void placeAboveFront(QDialog& box) {
  QWindow* front = QGuiApplication::focusWindow();
  if (QWidget* active = QApplication::activeWindow()) front = active->windowHandle();
  if (!front) return;
  box.winId();
  if (QWindow* own = box.windowHandle()) own->setTransientParent(front);
}
}  // namespace

// The order of title and text is the Dialogs interface's, which every box of the program and of the tests keeps.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
void WidgetDialogs::message(const QString& title, const QString& text) {
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
  QMessageBox box(QMessageBox::NoIcon, title, shown, QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  placeAboveFront(box);
  box.exec();
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): as message()
std::optional<QString> WidgetDialogs::input(const QString& title, const QString& prompt) {
  QInputDialog box;
  box.setWindowModality(Qt::ApplicationModal);
  placeAboveFront(box);
  box.setWindowTitle(title);
  box.setLabelText(prompt);
  box.setTextValue(QString());
  box.setInputMode(QInputDialog::TextInput);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue();
}

}  // namespace ui
