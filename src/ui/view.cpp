#include "ui/view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <set>

#include "ui/control_painter.h"
#include "ui/memory.h"
#include "ui/panel_paint.h"

namespace ui {

namespace {

// A window shows the picture at its own size.
constexpr int kClientWidth = Letterbox::kPictureWidth, kClientHeight = Letterbox::kPictureHeight;
// Changes are drawn as soon as the event that made them ends: the changes of a wake-up in its one picture, and
// those of a key or the pointer at once, unless the window wakes within a beat anyway (pieces falling, a movie
// playing): then they are shown with what that wake-up brings, in its one picture.
constexpr int kFrameMilliseconds = 0;
constexpr int kRetireWaitMs = 500;     // the longest an old window waits for the new one's first picture
constexpr int kCloseButtonSize = 56;   // big enough for a child's finger
constexpr int kCloseButtonMargin = 4;  // from the screen's top and right edges

}  // namespace

std::function<qint64()> ScreenView::windowsClock(WidgetViews* views) {
  if (views && views->clock) return views->clock;
  ownClock_.start();
  return [this] { return ownClock_.elapsed(); };
}

ScreenView::ScreenView(Screen& screen, WidgetViews* views)
    : QWidget(nullptr), screen_(&screen), views_(views), schedule_(windowsClock(views)) {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(screen.definition().caption);
  setFixedSize(kClientWidth, kClientHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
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
      TimerClock* clock = &schedule_.add(*timer);
      timer->onEnabledChanged = [this, clock](bool on) {
        on ? clock->start(schedule_.now()) : clock->stop();
        scheduleWake();
      };
    } else if (c->kind() == Kind::AnimationPlayer) {
      auto* player = static_cast<AnimationPlayer*>(c);
      player->onMovie = [this, player](const QString& url) { loadMovie(*player, url); };
      for (const QString& name : c->definition().movies) shelf_.movie(screen.program().path(name));
    }
  }
  scheduleWake();
}

ScreenView::~ScreenView() {
  giveBackFreeMemorySoon();
  if (views_) std::erase(views_->open_, this);
  std::erase(retiring(), this);
}

void ScreenView::detach() {
  schedule_.stopAll();
  wakeTimer_.stop();
  pointerMovie_ = nullptr;
  movies_.clear();
  shelf_.clear();
  // Shown as last drawn while it waits to go (Qt sends an exposed part again from its copy): its picture can go.
  background_.reset();
  frameTimer_.stop();
  screen_ = nullptr;
  buttonHeld_ = false;
  closeFocus_ = false;
  if (views_) std::erase(views_->open_, this);
  views_ = nullptr;
}

std::vector<ScreenView*>& ScreenView::retiring() {
  static std::vector<ScreenView*> views;
  return views;
}

// The window of an unloaded screen stays up until the window shown after it has drawn its first picture, so that
// between two screens the display never shows what lies behind them (black, in full screen); with no new window
// waiting to draw, it goes at once.
void ScreenView::retire() {
  bool newWindowWaits = false;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* v = dynamic_cast<ScreenView*>(w); v && v->screen_ && !v->painted_ && v->isVisible())
      newWindowWaits = true;
  if (!newWindowWaits || !isVisible()) {
    hide();
    deleteLater();
    return;
  }
  retiring().push_back(this);
  QTimer::singleShot(kRetireWaitMs, this, [this] {
    std::erase(retiring(), this);
    hide();
    deleteLater();
  });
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
  closePressed_ = closeHover_ = closeFocus_ = false;
  update();
}

void ScreenView::bringToFront() {
  if (isMinimized()) fullScreen_ ? showFullScreen() : showNormal();
  raise();
  activateWindow();
}

void ScreenView::resizeEvent(QResizeEvent*) {
  const Letterbox box = Letterbox::fitting(size());
  if (box == box_) return;
  box_ = box;
  for (auto& m : movies_) m->invalidate();
  update();
}

QRect ScreenView::closeButtonRect() const {
  if (!fullScreen_) return {};
  return QRect(width() - kCloseButtonMargin - kCloseButtonSize, kCloseButtonMargin, kCloseButtonSize, kCloseButtonSize);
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
    damage_.add(focusMarkArea(box_, was));
    damage_.add(focusMarkArea(box_, now));
  }
  damage_.addMove(box_, was, now);
  requestPicture();
}

void ScreenView::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  // Only the controls that touch what is being redrawn are drawn, a rectangle of it at a time: the pieces' small
  // rectangles are spread over the whole field, so their bounding rectangle would take in nearly everything.
  const QRegion& dirty = e->region();
  if (!background_ && screen_ && !screen_->definition().background.isEmpty())
    background_ = makePicture(screen_->program().pictureHandles(), screen_->name(), screen_->definition().background);
  const qreal dpr = devicePixelRatioF();
  ControlPainter painter(p, box_, dpr, [&](const Control& c, const QRect& w) -> const QImage* {
    MovieSlot* m = movieOf(c);
    return m && m->player() ? &m->frame(w.size(), dpr, shelf_) : nullptr;
  });
  painter.paint(dirty, coverOfPicture(), background_.get(), screen_);
  if (screen_) {  // each sets its own clip
    if (const Control* c = screen_->focusMark()) painter.paintFocusMark(*c, dirty);
    paintCaption(p, dirty);
    if (const Panel* panel = screen_->panel())
      paintPanel(p, *panel, box_.pictureRect().topLeft(), box_.scale(), dirty.intersected(pictureRect()));
  }
  if (fullScreen_ && dirty.intersects(closeButtonRect())) {
    p.setClipRegion(dirty);
    painter.paintCloseButton(closeButtonRect(), closeHover_, closeFocus_);
  }
  if (!painted_ && screen_) {
    painted_ = true;
    // The windows of the screens that went before this one may go now that it has drawn its picture.
    for (ScreenView* old : retiring())
      QTimer::singleShot(0, old, [old] {
        old->hide();
        old->deleteLater();
      });
    retiring().clear();
  }
}

// Where shown movies (their frames are opaque) and picture boxes cover the picture: nothing under them is drawn.
std::vector<QRect> ScreenView::coverOfPicture() const {
  std::vector<QRect> cover;
  if (screen_) addOpaqueAreas(screen_->windowedLayer(), box_, cover);
  for (const auto& m : movies_)
    if (m->player() && m->control().shown()) cover.push_back(toWindow(pixelRect(m->control())) & pictureRect());
  return cover;
}

void ScreenView::keyFocusChanged(const Control* was, const Control* now) {
  if (!screen_ || !isVisible()) return;
  for (const Control* c : {was, now})
    if (c) damage_.add(focusMarkArea(box_, pixelRect(*c)));
  requestPicture();
}

MovieSlot* ScreenView::movieOf(const Control& c) const {
  for (const auto& m : movies_)
    if (&m->control() == &c) return m.get();
  return nullptr;
}

void ScreenView::loadMovie(AnimationPlayer& control, const QString& url) {
  MovieSlot* m = movieOf(control);
  if (!m) m = movies_.emplace_back(std::make_unique<MovieSlot>(control)).get();
  if (pointerMovie_ == m) pointerMovie_ = nullptr;
  m->load(url, shelf_);
  updateMoviesRunning();
  if (!screen_ || !isVisible()) return;  // shown whole when the window is shown
  damage_.add(box_.windowArea(pixelRect(control)));
  requestPicture();
}

// A movie's frame: what it changed is drawn into its frame, and the window copies just that area (with the
// controls above and below it drawn in their order).
void ScreenView::advanceMovie(MovieSlot& m) {
  const QRect w = toWindow(pixelRect(m.control()));
  showMovieChanges(m.advance(w.size(), devicePixelRatioF(), shelf_), w);
}

void ScreenView::showMovieChanges(const QRegion& changed, const QRect& box) {
  if (!changed.isEmpty()) update(areaToSend(changed.translated(box.topLeft()), rect()));
}

bool ScreenView::movieTicking(const Control& player) const {
  const MovieSlot* m = movieOf(player);
  return m && m->running();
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
  for (auto& m : movies_) m->setRunning(seen && m->wantsClock() && m->control().shown(), schedule_.now());
  scheduleWake();
}

qint64 ScreenView::nextWake() const {
  qint64 firstFrame = WakeSchedule::kNever;
  for (const auto& m : movies_)
    if (m->running()) firstFrame = std::min(firstFrame, m->due());
  return schedule_.next(firstFrame);
}

void ScreenView::scheduleWake() {
  const qint64 next = screen_ ? nextWake() : -1;
  if (next < 0) {
    wakeTimer_.stop();
    return;
  }
  // A key restarting the child's walk asks again for the same beat: the timer is left running to it.
  if (wakeTimer_.isActive() && next == scheduledWake_) return;
  scheduledWake_ = next;
  wakeTimer_.start(int(std::clamp<qint64>(next - schedule_.now(), 0, std::numeric_limits<int>::max())));
}

void ScreenView::wake() {
  if (!screen_) return;
  // Should a tick open a box, its event loop goes on waking this window.
  wakeTimer_.start(WakeSchedule::kPictureMilliseconds);
  scheduledWake_ = -1;
  const qint64 now = schedule_.now();
  // The ticks first, then the movie frames due.
  schedule_.raiseDueTicks(now, [this] { return !screen_; });
  if (!screen_) return;
  for (size_t i = 0; i < movies_.size(); ++i) {
    MovieSlot& m = *movies_[i];
    if (!m.running() || now + WakeSchedule::kTogetherMilliseconds < m.due()) continue;
    m.countFrame(now);  // one frame a wake-up
    advanceMovie(m);
  }
  flushPending();
  scheduleWake();
}

qint64 ScreenView::nextPicture() const {
  if (frameTimer_.isActive()) return schedule_.now();
  return !damage_.empty() && wakeTimer_.isActive() ? nextWake() : -1;
}

void ScreenView::requestPicture() {
  if (frameTimer_.isActive()) return;
  // The wake-up timer is running to the next wake-up (one due now may not have come yet).
  const qint64 next = wakeTimer_.isActive() ? nextWake() : -1;
  if (next >= 0 && next - schedule_.now() <= WakeSchedule::kPictureMilliseconds) return;
  frameTimer_.start();
}

void ScreenView::flushPending() {
  frameTimer_.stop();
  if (damage_.empty()) return;
  update(areaToSend(damage_.take(), rect()));
}

void ScreenView::showEvent(QShowEvent*) { updateMoviesRunning(); }
void ScreenView::hideEvent(QHideEvent*) { updateMoviesRunning(); }
void ScreenView::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowStateChange) updateMoviesRunning();
  if (e->type() == QEvent::ActivationChange && !isActiveWindow()) {
    releaseHeldButton();
    // Another program has the keyboard now: the key-ups of the keys down go there.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) keysDown().clear();
  }
  QWidget::changeEvent(e);
}

Control* ScreenView::controlAt(QPointF windowPoint) const {
  if (!screen_) return nullptr;
  const QPointF t = toTwips(windowPoint);
  return screen_->controlAt(t.x(), t.y());
}

MovieSlot* ScreenView::movieAt(QPointF windowPoint) const {
  Control* c = controlAt(windowPoint);
  return c && c->kind() == Kind::AnimationPlayer ? movieOf(*c) : nullptr;
}

// Buttons inside a movie hear the pointer in the movie's own drawing coordinates. A button's new state shows at
// once, and a stopped movie that a button set playing goes back on its clock.
void ScreenView::pointerToMovies(QMouseEvent* e) {
  MovieSlot* m = movieAt(e->position());
  if (pointerMovie_ != m) pointerLeftMovies();
  pointerMovie_ = m;
  if (!m || !m->player()) return;
  const QRect w = toWindow(pixelRect(m->control()));
  using swf::PointerEvent;
  const PointerEvent what = e->type() == QEvent::MouseButtonPress     ? PointerEvent::Down
                            : e->type() == QEvent::MouseButtonRelease ? PointerEvent::Up
                                                                      : PointerEvent::Move;
  if (what != PointerEvent::Move && e->button() != Qt::LeftButton) return;
  showMovieChanges(m->pointer(what, e->position() - QPointF(w.topLeft()), w.size(), devicePixelRatioF(), shelf_), w);
  updateMoviesRunning();
}

void ScreenView::pointerLeftMovies() {
  MovieSlot* m = pointerMovie_;
  pointerMovie_ = nullptr;
  if (!m || !m->player()) return;
  const QRect w = toWindow(pixelRect(m->control()));
  showMovieChanges(m->pointer(swf::PointerEvent::Leave, {}, w.size(), devicePixelRatioF(), shelf_), w);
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
  if (!screen_ || e->button() != Qt::LeftButton || (screen_->program().inEvent() && !modalPanel())) return;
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
    if (closeButtonRect().contains(e->position().toPoint())) pressCloseButton();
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
  if (!screen_ || !buttonHeld_ || (screen_->program().inEvent() && !modalPanel())) return;
  buttonHeld_ = false;
  Screen* s = screen_;
  const QPointF at = toTwips(mapFromGlobal(QCursor::pos()));
  s->program().event([&] { s->pointerReleased(at.x(), at.y()); });
}

namespace {
int16_t shiftState(Qt::KeyboardModifiers m) {
  return int16_t((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0));
}
}  // namespace

void ScreenView::pressCloseButton() {
  setCloseFocus(false);
  if (!screen_ || screen_->program().inEvent()) return;
  Screen* s = screen_;
  s->program().event([s] { s->closeButtonPressed(); });
}

void ScreenView::setCloseFocus(bool on) {
  if (on == closeFocus_) return;
  closeFocus_ = on;
  update(closeButtonRect());
}

bool ScreenView::modalPanel() const { return screen_ && screen_->panel() && screen_->panel()->modal(); }

// In full screen the close button comes last in the keyboard's round of the screen's buttons; Enter or Space
// presses it. True when the key was the close button's.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a key and its shift state, as every key handler takes them
bool ScreenView::closeButtonKey(int16_t code, int16_t shift) {
  if (!fullScreen_ || modalPanel()) return false;
  if (closeFocus_ && (code == key::Enter || code == key::Space)) {
    pressCloseButton();
    return true;
  }
  if (code != key::Tab) {
    setCloseFocus(false);
    return false;
  }
  if (closeFocus_) {
    setCloseFocus(false);
    return false;  // on round to the screen's first (or last) button
  }
  const std::vector<Control*> order = screen_->keyFocusOrder();
  const bool back = (shift & 1) != 0;
  const Control* end = order.empty() ? nullptr : (back ? order.front() : order.back());
  if (!order.empty() && screen_->keyFocus() != end) return false;
  setCloseFocus(true);
  return true;
}

// The keys down now, by any window of the program. Where the window system repeats a held key as key-downs alone
// (X11 asked so), Qt cannot tell a repeated key-down from the first: a key-down of a key already down is one.
std::set<int>& ScreenView::keysDown() {
  static std::set<int> keys;
  return keys;
}

void ScreenView::keyPressEvent(QKeyEvent* e) {
  const bool repeated = !keysDown().insert(e->key()).second || e->isAutoRepeat();
  // F11 switches full screen on and off; the screen still hears it as any other key. In full screen the first Esc
  // only leaves it, unless one of the program's panels is open, whose Esc it is. A held key switches once.
  if (views_ && !repeated) {
    if (e->key() == Qt::Key_F11) {
      views_->setFullScreen(!views_->fullScreen());
    } else if (e->key() == Qt::Key_Escape && views_->fullScreen() && !modalPanel()) {
      views_->setFullScreen(false);
      return;
    }
  }
  if (!screen_) return QWidget::keyPressEvent(e);
  Screen* s = screen_;
  const int16_t code = keyCodeOf(e->key());
  const int16_t shift = shiftState(e->modifiers());
  if (closeButtonKey(code, shift)) return;
  bool toScreen = true;
  s->program().event([&] { toScreen = s->keyPressed(code, shift); });
  if (!toScreen || !s->loaded() || !s->definition().keyPreview) return;
  int16_t ch = 0;
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
    ch = key::Enter;
  else if (!e->text().isEmpty())
    ch = int16_t(e->text().at(0).unicode());
  if (ch != 0) s->program().event([&] { s->keyTyped(ch); });
}

void ScreenView::keyReleaseEvent(QKeyEvent* e) {
  if (!e->isAutoRepeat()) keysDown().erase(e->key());
  // A held key repeats its key-down alone: the game shows the child walking from a key-down to the key-up, so a
  // release repeated with each key-down would flash the standing child between every two steps.
  if (!screen_ || !screen_->definition().keyPreview || e->isAutoRepeat()) return QWidget::keyReleaseEvent(e);
  Screen* s = screen_;
  const int16_t code = keyCodeOf(e->key());
  const int16_t shift = shiftState(e->modifiers());
  s->program().event([&] { s->keyReleased(code, shift); });
}

void ScreenView::closeEvent(QCloseEvent* e) {
  e->ignore();
  // While one of the program's own boxes is open, its event is still running: the close waits for the box.
  if (!screen_ || screen_->program().inEvent()) return;
  Screen* s = screen_;
  s->program().event([s] { s->Unload(); });
}

// ---------------------------------------------------------------------------------------------------------------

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

}  // namespace ui
