/*
 * Holds the state of a screen's controls, each built from its definition, and tells the screen
 * when something to be drawn has changed. Setters compare, store and then call the screen's
 * controlChanged() with the area concerned; they draw nothing themselves. A label also measures
 * its text, while timers and animation players pass their changes to a callback. The multimedia
 * control hands its commands to an audio player and takes the caption from the position which that
 * player reports. makeControl() picks the class for a definition's kind.
 */
#include "ui/control.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "media/audio/audio_player.h"
#include "media/audio/captions.h"
#include "ui/fonts.h"
#include "ui/program.h"
#include "ui/screen.h"

namespace ui {

// Only a reference to `def` is kept, so the definition must outlive the control. The place and
// visibility are copied and change without touching it. A negative index means that the control is
// no array element.
Control::Control(Screen& screen, Control* frame, const ControlDef& def)
    : screen_(screen),
      frame_(frame),
      def_(def),
      name_(def.name),
      index_(def.index >= 0 ? std::optional<int16_t>(int16_t(def.index)) : std::nullopt),
      kind_(def.kind),
      left_(float(def.left)),
      top_(float(def.top)),
      width_(float(def.width)),
      height_(float(def.height)),
      visible_(def.visible) {
  if (!def.picture.isEmpty()) {
    // For element 3 of imgCop the name ends in ".imgCop.3"; without an index it stops at the
    // control's name.
    const QString source = screen.name() + '.' + name_ + (index_ ? '.' + QString::number(*index_) : QString());
    picture_ = makePicture(screen.program().pictureHandles(), source, def.picture);
  }
}

Control::~Control() = default;

bool Control::windowed() const {
  switch (kind_) {
    case Kind::PictureBox:
    case Kind::TextBox:
    case Kind::Frame:
    case Kind::AnimationPlayer:
    case Kind::MultimediaControl:
      return true;
    default:
      return false;
  }
}

QString Control::displayName() const { return index_ ? name_ + ' ' + QString::number(*index_) : name_; }

bool Control::shown() const {
  // Hiding a frame leaves the visible_ of its controls alone, so showing it again brings back just
  // those that were visible before.
  for (const Control* c = this; c; c = c->frame_)
    if (!c->visible_) return false;
  return placed();
}

void Control::move(float left, float top) {
  if (left == left_ && top == top_) return;
  // Taken before the fields change, as rect() then gives only the new place and the screen needs
  // the old one too.
  const QRectF before = rect();
  left_ = left;
  top_ = top;
  changed(before);
}

void Control::resize(float width, float height) {
  if (width == width_ && height == height_) return;
  const QRectF before = rect();
  width_ = width;
  height_ = height;
  screen_.controlChanged(*this, before, false);
}

void Control::setVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  screen_.controlChanged(*this, rect(), false);
}

void Control::setPicture(Picture p) {
  picture_ = std::move(p);
  // An image without stretch and a picture box that fits its picture take the picture's natural size.
  if (picture_ && def_.autoSize && (kind_ == Kind::PictureBox || (kind_ == Kind::Image && !def_.stretch))) {
    const QSize px = picture_->pixelSize();
    // resize() reports the old area, but returns silently when the size is the same; the call
    // below reports the new picture in either case.
    if (px.isValid()) resize(float(px.width() * kTwipsPerPixel), float(px.height() * kTwipsPerPixel));
  }
  screen_.controlChanged(*this, rect(), false);
}

void Control::ZOrder(int position) {
  if (position != 0) return;
  auto& layer = screen_.layerOf(*this);
  auto it = std::find(layer.begin(), layer.end(), this);
  // Layers run front to back, so the first is already in front. An empty layer ends here too,
  // since find() returns end(), which equals begin().
  if (it == layer.begin()) return;
  if (it != layer.end()) layer.erase(it);
  layer.insert(layer.begin(), this);
  screen_.controlChanged(*this, rect(), false);
}

void Control::changed(const QRectF& before) { screen_.controlChanged(*this, before, true); }

// ---------------------------------------------------------------------------------------------------------------

Label::Label(Screen& screen, Control* frame, const ControlDef& def) : Control(screen, frame, def) {
  caption_ = def.caption;
  // The caption must be set first, because it is what gets measured.
  if (def.autoSize) fitToText();
}

void Label::setCaption(const QString& text) {
  if (text == caption_) return;
  const QRectF before = rect();
  caption_ = text;
  if (def_.autoSize) fitToText();
  // fitToText() writes the size without reporting it. The union also covers the strip that a
  // shorter caption gives up.
  screen_.controlChanged(*this, before.united(rect()), false);
}

QString Label::fitted(const QString& text, float width) const {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return text;
  const QFontMetricsF fm(labelFont(def_.font, def_.fontPoints));
  // A negative width counts as no room.
  const double px = std::max(0.0, double(width) / kTwipsPerPixel);
  if (fm.horizontalAdvance(text) <= px) return text;
  return fm.elidedText(text, Qt::ElideRight, px);
}

void Label::fitToText() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;  // no fonts without a GUI
  const QFontMetricsF fm(labelFont(def_.font, def_.fontPoints));
  const double px = std::ceil(fm.horizontalAdvance(caption_));
  // Whole pixels, rounded up so that the text is not cut: an advance of 37.2 gives 38. An empty
  // caption still gets a width of one pixel.
  width_ = float(std::max(1.0, px) * kTwipsPerPixel);
  height_ = float(std::ceil(fm.height()) * kTwipsPerPixel);
}

// ---------------------------------------------------------------------------------------------------------------

void Timer::setEnabled(bool on) {
  // The callback hears only real changes. A timer enabled by its definition starts that way
  // without a call.
  if (on == enabled_) return;
  enabled_ = on;
  if (onEnabledChanged) onEnabledChanged(on);
}

// ---------------------------------------------------------------------------------------------------------------

void AnimationPlayer::LoadMovie(int /*layer*/, const QString& url) {
  movie_ = url;
  // Loading the same movie again counts and is passed on too, though movie_ stays the same.
  ++loads_;
  if (onMovie) onMovie(url);
}

// ---------------------------------------------------------------------------------------------------------------

MultimediaControl::MultimediaControl(Screen& screen, Control* frame, const ControlDef& def)
    : Control(screen, frame, def),
      track_(std::make_unique<media::CaptionTrack>()),
      cueTimer_(std::make_unique<QTimer>()) {
  const auto& make = screen.program().services().audio;
  // Without an audio factory the control still gets a player, so player_ can be used without a
  // null check.
  player_ = make ? make(name_) : std::make_unique<media::AudioPlayer>(nullptr);
  player_->done = [this] {
    followClip();  // the clip is at its end: its last cue is gone
    Screen& s = screen_;
    s.program().event([this, &s] { s.raiseDone(*this); });
  };
  cueTimer_->setSingleShot(true);
  // Qt's coarse timers may be off by 5%, which is 200 ms for a cue 4 s away.
  cueTimer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(cueTimer_.get(), &QTimer::timeout, cueTimer_.get(), [this] { followClip(); });
}

// Defined here because the header only declares the types held by the unique_ptr members, and
// deleting them needs their full definitions.
MultimediaControl::~MultimediaControl() = default;

void MultimediaControl::setDeviceType(const QString& v) { player_->setDeviceType(v); }

void MultimediaControl::setFileName(const QString& v) { player_->setFileName(v); }

void MultimediaControl::setCommand(const QString& v) {
  player_->setCommand(v);
  followClip();
}

// The captions ask the player where the clip is, rather than keeping a clock of their own: a clip that is slow to
// start, pauses, resumes or starts over carries its cue with it.
void MultimediaControl::followClip() {
  const QString clip = player_->openClip();
  // The captions are read once per clip, not at each wake of the timer.
  if (clip != trackClip_) {
    trackClip_ = clip;
    *track_ = clip.isEmpty() ? media::CaptionTrack() : media::CaptionTrack::read(media::CaptionTrack::pathFor(clip));
  }
  const std::int64_t at = player_->position();
  // A negative position means that the place in the clip is unknown, so no cue is shown.
  const media::CaptionTrack::Cue* cue = at >= 0 ? track_->at(at) : nullptr;
  const QString text = cue ? cue->text : QString();
  if (text != caption_) {
    caption_ = text;
    screen_.captionChanged();
  }
  const std::int64_t next = at >= 0 && player_->playing() ? track_->nextChange(at) : -1;
  if (next < 0) {
    cueTimer_->stop();
    return;
  }
  // A little after the change, so that the clip has surely reached it; a player whose position lags is asked
  // again shortly.
  constexpr std::int64_t kAfterChange = 15, kSoonest = 20;
  // At 1000 with a change at 2500 the wait is 1515 ms; at 2498 it would be 17 and is raised to 20,
  // so a lagging player is not asked in a tight loop.
  cueTimer_->start(int(std::max(kSoonest, next - at + kAfterChange)));
}

void MultimediaControl::pause() { player_->pause(); }

void MultimediaControl::resume() { player_->resume(); }

bool MultimediaControl::paused() const { return player_->paused(); }

int64_t MultimediaControl::position() const { return player_->position(); }

// ---------------------------------------------------------------------------------------------------------------

ImageList::ImageList(Screen& screen, Control* frame, const ControlDef& def) : Control(screen, frame, def) {
  // Counted from 1, so that the number in the name is the one ListImages() takes.
  int i = 1;
  for (const QString& resource : def.listPictures)
    pictures_.push_back(makePicture(screen.program().pictureHandles(),
                                    screen.name() + '.' + name_ + '.' + QString::number(i++), resource));
}

const Picture& ImageList::ListImages(int i) const {
  // A list of three takes 1 to 3; 0 and 4 throw.
  if (i < 1 || i > int(pictures_.size()))
    throw RuntimeError(QStringLiteral("%1: no picture %2").arg(name_).arg(i).toStdString());
  return pictures_[size_t(i - 1)];
}

// The caller owns the control and must enter it in its frame's or screen's lists, as nothing here
// does.
std::unique_ptr<Control> makeControl(Screen& screen, Control* frame, const ControlDef& def) {
  switch (def.kind) {
    case Kind::Label:
      return std::make_unique<Label>(screen, frame, def);
    case Kind::Timer:
      return std::make_unique<Timer>(screen, frame, def);
    case Kind::AnimationPlayer:
      return std::make_unique<AnimationPlayer>(screen, frame, def);
    case Kind::MultimediaControl:
      return std::make_unique<MultimediaControl>(screen, frame, def);
    case Kind::ImageList:
      return std::make_unique<ImageList>(screen, frame, def);
    // Kinds without state of their own need only the base class.
    default:
      return std::make_unique<Control>(screen, frame, def);
  }
}

}  // namespace ui
