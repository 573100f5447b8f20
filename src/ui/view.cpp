#include "ui/view.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <cmath>

#include "media/swf/swf.h"
#include "ui/fonts.h"

namespace ui {

namespace {

constexpr int kClientWidth = 640, kClientHeight = 480;
constexpr int kMaxCatchUpTicks = 10;
constexpr int kFrameMilliseconds = 16;       // about 60 pictures a second
const QColor kButtonFace(0xF0, 0xF0, 0xF0);  // the screens' background where no picture covers them
const QColor kWindowBackground(Qt::white);   // picture boxes and text boxes
const QColor kButtonText(Qt::black);         // labels
const QColor kNoMovie(0xC8, 0xC8, 0xC8);     // an animation player without a readable movie
// The keyboard's focus frame: blue on a white edge, to be seen on any picture, just outside its control.
constexpr int kFocusGap = 2, kFocusPen = 3, kFocusEdge = 5;
constexpr int kFocusMargin = kFocusGap + kFocusEdge + 2;
const QColor kFocusColour(0x15, 0x4F, 0xC8);

int px(float twips) { return int(std::lround(double(twips) / kTwipsPerPixel)); }

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

TimerClock::TimerClock(Timer& timer, QObject* parent) : QObject(parent), timer_(&timer) {
  qtimer_.setTimerType(Qt::PreciseTimer);
  qtimer_.setInterval(std::max(1, timer.Interval()));
  QObject::connect(&qtimer_, &QTimer::timeout, this, [this] { wake(); });
}

void TimerClock::start() {
  if (running_) return;
  running_ = true;
  delivered_ = 0;
  clock_.start();
  qtimer_.start();
}

void TimerClock::stop() {
  running_ = false;
  qtimer_.stop();
}

void TimerClock::wake() {
  const qint64 due = clock_.elapsed() / std::max(1, timer_->Interval());
  qint64 ticks = due - delivered_;
  if (ticks > kMaxCatchUpTicks) {
    delivered_ = due - kMaxCatchUpTicks;  // a long stall (a suspended machine) is not replayed in full
    ticks = kMaxCatchUpTicks;
  }
  for (; ticks > 0 && running_; --ticks) {
    ++delivered_;
    Timer* t = timer_;
    Screen& s = t->screen();
    if (!s.loaded() || !t->Enabled()) break;
    s.program().event([&] { s.raiseTimer(*t); });
  }
}

// ---------------------------------------------------------------------------------------------------------------

struct ScreenView::Movie {
  AnimationPlayer* control;
  std::unique_ptr<swf::Player> player;
  QTimer timer;
  // The current frame as drawn, so that a piece falling past the child does not redraw the movie's shapes.
  QImage frame;
  bool stale = true;
};

ScreenView::ScreenView(Screen& screen) : QWidget(nullptr), screen_(&screen) {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(screen.definition().caption);
  setFixedSize(kClientWidth, kClientHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  frameTimer_.setSingleShot(true);
  frameTimer_.setTimerType(Qt::PreciseTimer);
  frameTimer_.setInterval(kFrameMilliseconds);
  QObject::connect(&frameTimer_, &QTimer::timeout, this, [this] {
    update(pending_);
    pending_ = QRegion();
  });

  for (Control* c : screen.controls()) {
    if (c->kind() == Kind::Timer) {
      auto* timer = static_cast<Timer*>(c);
      auto clock = std::make_unique<TimerClock>(*timer, this);
      TimerClock* raw = clock.get();
      timer->onEnabledChanged = [raw](bool on) { on ? raw->start() : raw->stop(); };
      if (timer->Enabled()) raw->start();
      clocks_.push_back(std::move(clock));
    } else if (c->kind() == Kind::AnimationPlayer) {
      auto* player = static_cast<AnimationPlayer*>(c);
      player->onMovie = [this, player](const QString& url) { loadMovie(*player, url); };
    }
  }
}

ScreenView::~ScreenView() = default;

void ScreenView::detach() {
  for (auto& clock : clocks_) clock->stop();
  for (auto& m : movies_) m->timer.stop();
  movies_.clear();
  frameTimer_.stop();
  screen_ = nullptr;
  buttonHeld_ = false;
  hide();
  background_.reset();
}

void ScreenView::showCentred() {
  // The client area goes to the centre of the screen's free area; the title bar sits just above it.
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QPoint centre = s->availableGeometry().center();
    setGeometry(QRect(centre - QPoint(kClientWidth / 2, kClientHeight / 2), QSize(kClientWidth, kClientHeight)));
  }
  show();
  raise();
  activateWindow();
  setFocus();
}

void ScreenView::bringToFront() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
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
    pending_ += was.adjusted(-kFocusMargin, -kFocusMargin, kFocusMargin, kFocusMargin);
    pending_ += now.adjusted(-kFocusMargin, -kFocusMargin, kFocusMargin, kFocusMargin);
  }
  // A piece moving down by a pixel overlaps where it was: one rectangle covers both.
  if (was.intersects(now)) {
    pending_ += was.united(now);
  } else {
    pending_ += was;
    pending_ += now;
  }
  if (!frameTimer_.isActive()) frameTimer_.start();
}

void ScreenView::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  // Only the controls that touch what is being redrawn are drawn: the pieces' small rectangles are spread over the
  // whole field, so their bounding rectangle would take in nearly everything.
  const QRegion& dirty = e->region();
  p.setClipRegion(dirty);
  if (!background_ && screen_ && !screen_->definition().background.isEmpty())
    background_ = makePicture(screen_->name(), screen_->definition().background);
  const QImage* background = background_ ? &background_->image(devicePixelRatioF()) : nullptr;
  if (background && !background->isNull()) {
    p.drawImage(QRect(0, 0, kClientWidth, kClientHeight), *background);
  } else {
    for (const QRect& r : dirty) p.fillRect(r, kButtonFace);
  }
  if (!screen_) return;
  paintLayer(p, screen_->windowlessLayer(), dirty, {});
  paintLayer(p, screen_->windowedLayer(), dirty, {});
  paintFocusMark(p);
}

void ScreenView::paintFocusMark(QPainter& p) {
  const Control* c = screen_->focusMark();
  if (!c) return;
  p.save();
  p.setClipping(false);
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
    if (c) pending_ += pixelRect(*c).adjusted(-kFocusMargin, -kFocusMargin, kFocusMargin, kFocusMargin);
  if (!frameTimer_.isActive()) frameTimer_.start();
}

void ScreenView::paintLayer(QPainter& p, const std::vector<Control*>& layer, const QRegion& dirty, QPoint origin) {
  // Layers list their controls front to back: draw from the back.
  for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
    const Control& c = **it;
    if (!c.Visible()) continue;
    const QRect r = QRect(origin.x() + px(c.Left()), origin.y() + px(c.Top()), px(c.Width()), px(c.Height()));
    if (!dirty.intersects(r)) continue;
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    paintControl(p, c, r);
    if (c.kind() == Kind::Frame) {
      paintLayer(p, c.windowlessChildren, dirty, r.topLeft());
      paintLayer(p, c.windowedChildren, dirty, r.topLeft());
    }
    p.restore();
  }
}

void ScreenView::paintControl(QPainter& p, const Control& c, const QRect& r) {
  const qreal dpr = devicePixelRatioF();
  switch (c.kind()) {
    case Kind::Image:
      if (c.picture()) {
        const QImage img = c.picture()->image(dpr);
        if (c.stretch()) {
          p.setRenderHint(QPainter::SmoothPixmapTransform);
          p.drawImage(r, img);
        } else {
          p.drawImage(r.topLeft(), img);
        }
      }
      break;
    case Kind::PictureBox:
      p.fillRect(r, kWindowBackground);
      if (c.picture()) p.drawImage(r.topLeft(), c.picture()->image(dpr));
      break;
    case Kind::Label: {
      const auto& label = static_cast<const Label&>(c);
      p.setFont(labelFont(c.definition().font, c.definition().fontPoints));
      p.setPen(kButtonText);
      const int flags = Qt::AlignLeft | Qt::AlignTop | (c.definition().autoSize ? 0 : Qt::TextWordWrap);
      p.drawText(c.definition().autoSize ? QRect(r.topLeft(), QSize(10000, r.height())) : r, flags, label.Caption());
      break;
    }
    case Kind::TextBox:
      p.fillRect(r, kWindowBackground);
      p.setPen(QColor(0x80, 0x80, 0x80));
      p.drawRect(r.adjusted(0, 0, -1, -1));
      break;
    case Kind::Frame:
      p.fillRect(r, kButtonFace);
      break;
    case Kind::AnimationPlayer: {
      Movie* movie = nullptr;
      for (const auto& m : movies_)
        if (m->control == &c) movie = m.get();
      if (!movie || !movie->player) {
        p.fillRect(r, kNoMovie);
        break;
      }
      const QSize pixels = r.size() * dpr;
      if (movie->stale || movie->frame.size() != pixels) {
        if (movie->frame.size() != pixels) movie->frame = QImage(pixels, QImage::Format_RGB32);
        movie->frame.setDevicePixelRatio(dpr);
        QPainter fp(&movie->frame);
        fp.setRenderHint(QPainter::Antialiasing);
        movie->player->paint(fp, QRectF(0, 0, r.width(), r.height()));
        movie->stale = false;
      }
      p.drawImage(r.topLeft(), movie->frame);
      break;
    }
    case Kind::MultimediaControl:
      p.fillRect(r, kButtonFace);
      break;
    default:
      break;
  }
}

void ScreenView::loadMovie(AnimationPlayer& control, const QString& url) {
  Movie* m = nullptr;
  for (auto& existing : movies_)
    if (existing->control == &control) m = existing.get();
  if (!m) {
    movies_.push_back(std::make_unique<Movie>());
    m = movies_.back().get();
    m->control = &control;
    QObject::connect(&m->timer, &QTimer::timeout, this, [this, m] {
      if (!m->player) return;
      m->player->advance();
      m->stale = true;
      update(pixelRect(*m->control));
    });
  }
  m->timer.stop();
  auto movie = swf::loadMovieFile(url);
  m->player = movie ? std::make_unique<swf::Player>(std::move(movie)) : nullptr;
  m->stale = true;
  if (m->player) m->timer.setInterval(std::max(1, int(std::lround(1000.0 / m->player->frameRate()))));
  updateMoviesRunning();
  update(pixelRect(control));
}

void ScreenView::updateMoviesRunning() {
  // A movie advances only while its window can be seen.
  const bool seen = isVisible() && !isMinimized();
  for (auto& m : movies_) {
    const bool run = seen && m->player && m->player->animates() && m->control->shown();
    if (run && !m->timer.isActive()) m->timer.start();
    if (!run) m->timer.stop();
  }
}

void ScreenView::showEvent(QShowEvent*) { updateMoviesRunning(); }
void ScreenView::hideEvent(QHideEvent*) { updateMoviesRunning(); }
void ScreenView::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowStateChange) updateMoviesRunning();
  if (e->type() == QEvent::ActivationChange && !isActiveWindow()) releaseHeldButton();
  QWidget::changeEvent(e);
}

QPointF ScreenView::twipsAt(QPointF pos) const { return pos * kTwipsPerPixel; }

Control* ScreenView::controlAt(QPointF pos) const {
  const QPointF at = twipsAt(pos);
  return screen_ ? screen_->controlAt(at.x(), at.y()) : nullptr;
}

void ScreenView::mouseMoveEvent(QMouseEvent* e) {
  if (!screen_) return;
  Control* c = controlAt(e->position());
  setCursor(c && c->definition().pointer == MousePointer::UpArrow ? Qt::UpArrowCursor : Qt::ArrowCursor);
  Screen* s = screen_;
  const QPointF at = twipsAt(e->position());
  s->program().event([&] { s->pointerMoved(at.x(), at.y()); });
}

void ScreenView::mousePressEvent(QMouseEvent* e) {
  if (!screen_ || e->button() != Qt::LeftButton || screen_->program().inEvent()) return;
  buttonHeld_ = true;
  Screen* s = screen_;
  const QPointF at = twipsAt(e->position());
  s->program().event([&] { s->pointerPressed(at.x(), at.y()); });
}

void ScreenView::mouseReleaseEvent(QMouseEvent* e) {
  if (!screen_ || e->button() != Qt::LeftButton || !buttonHeld_) return;
  buttonHeld_ = false;
  Screen* s = screen_;
  const QPointF at = twipsAt(e->position());
  s->program().event([&] { s->pointerReleased(at.x(), at.y()); });
}

void ScreenView::releaseHeldButton() {
  // The window lost the pointer while the button was down (another window took over): the hold ends where the
  // pointer last was, as a release there; no click follows a release that did not come.
  if (!screen_ || !buttonHeld_ || screen_->program().inEvent()) return;
  buttonHeld_ = false;
  Screen* s = screen_;
  const QPointF at = twipsAt(mapFromGlobal(QCursor::pos()));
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
  // A held key repeats its key-down alone, as on the platform the game was made for.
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

std::unique_ptr<ScreenView> WidgetViews::create(Screen& screen) { return std::make_unique<ScreenView>(screen); }

float WidgetViews::screenWidth(const Screen& screen) const {
  const ScreenView* v = screen.view();
  if (!v) return 9690.0f;
  const int outer = v->frameGeometry().width();
  // Without a window manager the platform reports no border: assume the 3-pixel borders of the definitions.
  if (outer <= v->width()) return 9690.0f;
  return float(outer * kTwipsPerPixel);
}

void WidgetDialogs::message(const QString& title, const QString& text) {
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
  QMessageBox box(QMessageBox::NoIcon, title, shown, QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

std::optional<QString> WidgetDialogs::input(const QString& title, const QString& prompt) {
  QInputDialog box;
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowTitle(title);
  box.setLabelText(prompt);
  box.setTextValue(QString());
  box.setInputMode(QInputDialog::TextInput);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue();
}

}  // namespace ui
