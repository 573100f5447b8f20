#include "ui/control_painter.h"

#include <QPainter>

#include "ui/control.h"
#include "ui/damage.h"
#include "ui/fonts.h"
#include "ui/picture.h"
#include "ui/screen.h"

namespace ui {

namespace {

const QColor kButtonFace(0xF0, 0xF0, 0xF0);  // the screens' background where no picture covers them
const QColor kWindowBackground(Qt::white);   // picture boxes and text boxes
const QColor kButtonText(Qt::black);         // labels
const QColor kNoMovie(0xC8, 0xC8, 0xC8);     // an animation player without a readable movie
const QColor kBand(0x20, 0x20, 0x20);        // beside the picture in full screen
// The keyboard's focus frame: blue on a white edge, to be seen on any picture, just outside its control.
constexpr int kFocusGap = 2, kFocusPen = 3, kFocusEdge = 5;
constexpr int kFocusMargin = kFocusGap + kFocusEdge + 2;
const QColor kFocusColour(0x15, 0x4F, 0xC8);

// What of `rects` lies outside `hole`.
std::vector<QRect> minus(std::vector<QRect> rects, const QRect& hole) {
  subtractRect(rects, hole);
  return rects;
}

}  // namespace

// What an image drawn at `at` covers, in whole window pixels; nothing for one that may be seen through.
QRect ControlPainter::opaqueImageArea(QPoint at, const QImage* image) const {
  if (!image || image->isNull() || image->hasAlphaChannel()) return {};
  return {at, QSize(int(image->width() / dpr_), int(image->height() / dpr_))};
}

void addOpaqueAreas(const std::vector<Control*>& layer, const Letterbox& box, std::vector<QRect>& cover) {
  for (const Control* c : layer) {
    if (c->kind() != Kind::PictureBox || !c->Visible()) continue;
    cover.push_back(box.toWindow(pixelRect(*c)) & box.pictureRect());
  }
}

QRect focusMarkArea(const Letterbox& box, const QRect& controlPixels) {
  return box.windowArea(controlPixels.adjusted(-kFocusMargin, -kFocusMargin, kFocusMargin, kFocusMargin));
}

ControlPainter::ControlPainter(QPainter& p, const Letterbox& box, qreal dpr, MovieFrame movieFrame)
    : p_(p), box_(box), dpr_(dpr), movieFrame_(std::move(movieFrame)) {}

void ControlPainter::paint(const QRegion& dirty, const std::vector<QRect>& cover, const PictureObject* background,
                           const Screen* screen) {
  std::vector<Placed> placed;
  if (screen) {
    place(screen->windowlessLayer(), dirty, {}, nullptr, placed);
    place(screen->windowedLayer(), dirty, {}, nullptr, placed);
  }
  // Each rectangle with what of the background shows in it.
  std::vector<std::pair<QRect, std::vector<QRect>>> passes;
  QRect under;
  for (const QRect& r : joinedColumns(dirty)) {
    std::vector<QRect> shows{r};
    for (const QRect& c : cover)
      if (c.intersects(r)) subtractRect(shows, c);
    for (const QRect& u : shows) under |= u;
    passes.emplace_back(r, std::move(shows));
  }
  const PictureObject::Part part = backgroundPart(under, background);
  for (const auto& [r, shows] : passes) {
    p_.setClipRect(r);
    paintBackground(shows, part);
    p_.setClipRect(box_.pictureRect(), Qt::IntersectClip);
    for (const Placed& c : placed) {
      if (!r.intersects(c.area)) continue;
      if (c.clipped) {
        p_.save();
        p_.setClipRect(c.clip, Qt::IntersectClip);
      }
      paintControl(*c.control, c.r, c.w);
      if (c.clipped) p_.restore();
    }
  }
}

void ControlPainter::place(const std::vector<Control*>& layer, const QRegion& dirty, QPoint origin, const QRect* frame,
                           std::vector<Placed>& placed) const {
  const QRect bounds = dirty.boundingRect();
  // Layers list their controls front to back: drawn from the back, a frame's controls after the frame.
  for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
    const Control& c = **it;
    if (!c.Visible()) continue;
    const QRect r = QRect(origin.x() + px(c.Left()), origin.y() + px(c.Top()), px(c.Width()), px(c.Height()));
    const QRect w = box_.toWindow(r);
    const QRect area = box_.windowArea(r);
    if (!bounds.intersects(area) || !dirty.intersects(area)) continue;
    // Inside a frame, a control is clipped to the frame too; a picture that stays inside its control needs no clip.
    const bool clipped = frame || !drawsInside(c, w);
    const QRect clip = frame ? *frame & w : w;
    if (clipped && clip.isEmpty()) continue;
    placed.push_back({&c, r, w, area, clipped, clip});
    if (c.kind() == Kind::Frame) {
      place(c.windowlessChildren, dirty, r.topLeft(), &clip, placed);
      place(c.windowedChildren, dirty, r.topLeft(), &clip, placed);
    }
  }
}

PictureObject::Part ControlPainter::backgroundPart(const QRect& under, const PictureObject* background) const {
  const QRect picture = box_.pictureRect();
  const QRect bounds = under & picture;
  if (!background || bounds.isEmpty()) return {};
  // Only the part of the picture that holds what is drawn is kept (in device pixels, rounded outwards).
  const QRect need =
      QRectF(QPointF(bounds.topLeft() - picture.topLeft()) * dpr_, QSizeF(bounds.size()) * dpr_).toAlignedRect();
  return background->part(picture.size() * dpr_, dpr_, need);
}

void ControlPainter::paintBackground(const std::vector<QRect>& area, const PictureObject::Part& part) {
  const QRect picture = box_.pictureRect();
  for (const QRect& r : area) {
    if (!picture.contains(r))
      for (const QRect& band : minus({r}, picture)) p_.fillRect(band, kBand);
    const QRect shown = r & picture;
    if (shown.isEmpty()) continue;
    if (part.image && !part.image->isNull()) {
      const QRectF source(QPointF(shown.topLeft() - picture.topLeft()) * dpr_ - QPointF(part.origin),
                          QSizeF(shown.size()) * dpr_);
      p_.drawImage(QRectF(shown), *part.image, source);
    } else {
      p_.fillRect(shown, kButtonFace);
    }
  }
}

// The window size a picture control draws its picture at: a stretched picture fills the control; any other keeps
// its own size, scaled.
QSize ControlPainter::pictureSize(const Control& c, const QRect& w) const {
  return c.kind() == Kind::Image && c.stretch() ? w.size()
                                                : box_.toWindow(QRect(QPoint(), c.picture()->pixelSize())).size();
}

bool ControlPainter::drawsInside(const Control& c, const QRect& w) const {
  if (c.kind() != Kind::Image && c.kind() != Kind::PictureBox) return false;
  if (!c.picture()) return true;
  const QSize size = pictureSize(c, w);
  return size.width() <= w.width() && size.height() <= w.height();
}

// Drawing on the picture's own grid, for what is drawn as vectors (text, lines) at any scale.
void ControlPainter::onPicture() {
  p_.translate(box_.origin());
  p_.scale(box_.scale(), box_.scale());
}

// `r` is the control's place on the picture, `w` in the window.
void ControlPainter::paintControl(const Control& c, const QRect& r, const QRect& w) {
  switch (c.kind()) {
    case Kind::Image:
    case Kind::PictureBox: {
      // The picture from the control's top-left corner.
      const QImage* image = c.picture() ? &c.picture()->image(pictureSize(c, w) * dpr_, dpr_) : nullptr;
      // A picture box is white where its picture leaves it (pictures are opaque).
      if (c.kind() == Kind::PictureBox)
        for (const QRect& f : minus({w}, opaqueImageArea(w.topLeft(), image))) p_.fillRect(f, kWindowBackground);
      if (image) p_.drawImage(w.topLeft(), *image);
      break;
    }
    case Kind::Label: {
      const auto& label = static_cast<const Label&>(c);
      onPicture();
      p_.setFont(labelFont(c.definition().font, c.definition().fontPoints));
      p_.setPen(kButtonText);
      const int flags = int(Qt::AlignLeft | Qt::AlignTop) | (c.definition().autoSize ? 0 : int(Qt::TextWordWrap));
      p_.drawText(c.definition().autoSize ? QRect(r.topLeft(), QSize(10000, r.height())) : r, flags, label.Caption());
      break;
    }
    case Kind::TextBox:
      p_.fillRect(w, kWindowBackground);
      onPicture();
      p_.setPen(QColor(0x80, 0x80, 0x80));
      p_.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
      break;
    case Kind::Frame:
    case Kind::MultimediaControl:
      p_.fillRect(w, kButtonFace);
      break;
    case Kind::AnimationPlayer:
      if (const QImage* frame = movieFrame_(c, w))
        p_.drawImage(w.topLeft(), *frame);
      else
        p_.fillRect(w, kNoMovie);
      break;
    default:
      break;
  }
}

void ControlPainter::paintFocusMark(const Control& c, const QRegion& dirty) {
  p_.save();
  p_.setClipRegion(dirty);
  onPicture();  // drawn on the picture's grid, scaled with it
  p_.setRenderHint(QPainter::Antialiasing);
  p_.setBrush(Qt::NoBrush);
  const int out = kFocusGap + kFocusPen / 2 + 1;
  const QRectF frame = QRectF(pixelRect(c)).adjusted(-out, -out, out - 1, out - 1);
  p_.setPen(QPen(Qt::white, kFocusEdge));
  p_.drawRoundedRect(frame, 4, 4);
  p_.setPen(QPen(kFocusColour, kFocusPen));
  p_.drawRoundedRect(frame, 4, 4);
  p_.restore();
}

void ControlPainter::paintCloseButton(const QRect& button, bool hover, bool focused) {
  const QRectF r = button;
  p_.setRenderHint(QPainter::Antialiasing);
  p_.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 0xC0), 2));
  p_.setBrush(hover || focused ? QColor(0xC6, 0x28, 0x28) : QColor(0x40, 0x40, 0x40, 0xE0));
  p_.drawRoundedRect(r.adjusted(1, 1, -1, -1), 10, 10);
  if (focused) {
    p_.setPen(QPen(kFocusColour, kFocusPen));
    p_.setBrush(Qt::NoBrush);
    p_.drawRoundedRect(r.adjusted(3, 3, -3, -3), 8, 8);
  }
  const qreal arm = r.width() * 0.22;
  p_.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
  p_.drawLine(r.center() + QPointF(-arm, -arm), r.center() + QPointF(arm, arm));
  p_.drawLine(r.center() + QPointF(-arm, arm), r.center() + QPointF(arm, -arm));
}

}  // namespace ui
