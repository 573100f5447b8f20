#include "ui/control_painter.h"

#include <QPainter>

#include "ui/control.h"
#include "ui/fonts.h"
#include "ui/picture.h"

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

}  // namespace

QRect focusMarkArea(const Letterbox& box, const QRect& controlPixels) {
  return box.windowArea(controlPixels.adjusted(-kFocusMargin, -kFocusMargin, kFocusMargin, kFocusMargin));
}

ControlPainter::ControlPainter(QPainter& p, const Letterbox& box, qreal dpr, MovieFrame movieFrame)
    : p_(p), box_(box), dpr_(dpr), movieFrame_(std::move(movieFrame)) {}

void ControlPainter::paintBackground(const QRegion& dirty, const PictureObject* background) {
  const QRect picture = box_.pictureRect();
  // What lies under everything is laid rectangle by rectangle, each clipped to itself: under a clip of many
  // rectangles Qt fills span by span and hands a large fill to its pool threads, waking them for every picture;
  // a single rectangle is copied here at once.
  for (const QRect& r : dirty.subtracted(picture)) {
    p_.setClipRect(r);
    p_.fillRect(r, kBand);
  }
  const QRegion shown = dirty.intersected(picture);
  if (shown.isEmpty()) return;
  // Only the part of the picture that holds what is drawn is kept (in device pixels, rounded outwards).
  const QRect bounds = shown.boundingRect();
  const QRect need =
      QRectF(QPointF(bounds.topLeft() - picture.topLeft()) * dpr_, QSizeF(bounds.size()) * dpr_).toAlignedRect();
  const PictureObject::Part part =
      background ? background->part(picture.size() * dpr_, dpr_, need) : PictureObject::Part{};
  for (const QRect& r : shown) {
    p_.setClipRect(r);
    if (part.image && !part.image->isNull()) {
      const QRectF source(QPointF(r.topLeft() - picture.topLeft()) * dpr_ - QPointF(part.origin),
                          QSizeF(r.size()) * dpr_);
      p_.drawImage(QRectF(r), *part.image, source);
    } else {
      p_.fillRect(r, kButtonFace);
    }
  }
}

void ControlPainter::paintLayer(const std::vector<Control*>& layer, const QRegion& dirty, QPoint origin) {
  // Layers list their controls front to back: draw from the back.
  for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
    const Control& c = **it;
    if (!c.Visible()) continue;
    const QRect r = QRect(origin.x() + px(c.Left()), origin.y() + px(c.Top()), px(c.Width()), px(c.Height()));
    const QRect w = box_.toWindow(r);
    if (!dirty.intersects(box_.windowArea(r))) continue;
    p_.save();
    p_.setClipRect(w, Qt::IntersectClip);
    paintControl(c, r, w);
    if (c.kind() == Kind::Frame) {
      paintLayer(c.windowlessChildren, dirty, r.topLeft());
      paintLayer(c.windowedChildren, dirty, r.topLeft());
    }
    p_.restore();
  }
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
    case Kind::PictureBox:
      if (c.kind() == Kind::PictureBox) p_.fillRect(w, kWindowBackground);
      if (c.picture()) {
        // A stretched picture fills the control; any other keeps its own size, scaled, from the top-left corner.
        const QSize size = c.kind() == Kind::Image && c.stretch()
                               ? w.size()
                               : box_.toWindow(QRect(QPoint(), c.picture()->pixelSize())).size();
        p_.drawImage(w.topLeft(), c.picture()->image(size * dpr_, dpr_));
      }
      break;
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
