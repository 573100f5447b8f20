#include "ui/caption_band.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "ui/view.h"

namespace ui {

namespace {

constexpr int kLeft = 16, kRight = 624;  // the band's widest extent across the picture
constexpr int kBottom = 396;             // just above the story's buttons (400) and the sound button (408)
constexpr int kTop = kBottom - 76;       // room for two lines
constexpr qreal kPadX = 14, kPadY = 6;   // text to band edge
constexpr qreal kRadius = 10;
const QColor kFill(0xFF, 0xFB, 0xF0, 0xDC);  // warm white, slightly transparent: the room shows through a little
const QColor kEdge(0x5D, 0x40, 0x37, 0x60);
const QColor kText(0x21, 0x1A, 0x17);

QFont bandFont(qreal pixels) {
  QFont f(QStringLiteral("Andika"));  // the system's, or the copy the game brings
  f.setPixelSize(std::max(1, int(std::lround(pixels))));
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

}  // namespace

QRect CaptionBand::area() { return QRect(QPoint(kLeft, kTop), QPoint(kRight - 1, kBottom - 1)); }

const QImage& CaptionBand::image(const QString& text, qreal scale, qreal devicePixelRatio) {
  if (text == text_ && scale == scale_ && devicePixelRatio == dpr_ && !image_.isNull()) return image_;
  text_ = text;
  scale_ = scale;
  dpr_ = devicePixelRatio;
  const QRectF whole(QPointF(0, 0), QSizeF(area().size()) * scale);
  image_ = QImage((whole.size() * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image_.setDevicePixelRatio(devicePixelRatio);
  image_.fill(Qt::transparent);
  if (text.isEmpty()) return image_;

  // The words wrapped to the band's width; a text that would need a third line is set a little smaller.
  const qreal width = whole.width() - 2 * kPadX * scale;
  QTextOption wrap(Qt::AlignHCenter);
  wrap.setWrapMode(QTextOption::WordWrap);
  QFont font = bandFont(kFontPixels * scale);
  QRectF used;
  for (qreal pixels = kFontPixels * scale;; pixels -= scale) {
    font = bandFont(pixels);
    const QFontMetricsF m(font);
    used = m.boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignHCenter | Qt::TextWordWrap, text);
    if (used.height() <= 2 * m.lineSpacing() + 1 || pixels <= 16 * scale) break;
  }
  // The band hugs the text, centred across the picture and resting on the band's bottom edge.
  const qreal bandWidth = std::min(whole.width(), used.width() + 2 * kPadX * scale);
  const qreal bandHeight = std::min(whole.height(), used.height() + 2 * kPadY * scale);
  const QRectF band((whole.width() - bandWidth) / 2, whole.height() - bandHeight, bandWidth, bandHeight);

  QPainter p(&image_);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(QPen(kEdge, std::max<qreal>(1, scale)));
  p.setBrush(kFill);
  p.drawRoundedRect(band.adjusted(0.5, 0.5, -0.5, -0.5), kRadius * scale, kRadius * scale);
  p.setFont(font);
  p.setPen(kText);
  p.drawText(band.adjusted(kPadX * scale, kPadY * scale, -kPadX * scale, -kPadY * scale), text, wrap);
  return image_;
}

void CaptionBand::paint(QPainter& p, const QRect& target, qreal scale, qreal devicePixelRatio, const QString& text) {
  if (text.isEmpty()) return;
  p.drawImage(QRectF(target.topLeft(), QSizeF(image(text, scale, devicePixelRatio).size()) / devicePixelRatio), image_);
}

// ---------------------------------------------------------------------------------------------------------------
// The band on a screen's window.

void ScreenView::captionChanged() {
  if (!screen_ || !isVisible()) return;
  damage_.add(box_.windowArea(CaptionBand::area()));
  if (!frameTimer_.isActive()) frameTimer_.start();
}

void ScreenView::paintCaption(QPainter& p, const QRegion& dirty) {
  if (!dirty.intersects(box_.windowArea(CaptionBand::area()))) return;
  const QString text = screen_->caption();
  if (text.isEmpty()) return;
  p.save();
  p.setClipRegion(dirty.intersected(pictureRect()));
  captionBand_.paint(p, toWindow(CaptionBand::area()), box_.scale(), devicePixelRatioF(), text);
  p.restore();
}

}  // namespace ui
