#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

namespace ui {

// The band in which a narrated screen shows the cue being spoken: dark text in Andika (a typeface made for early
// readers) on a light, slightly transparent band, at most two lines, near the bottom of the picture. There it
// covers only the speakers' legs and the floor: the faces are higher up and the buttons lie below it.
class CaptionBand {
 public:
  // Every pixel of the 640×480 picture that the band may cover, whatever its text: what is repainted when the
  // cue changes.
  static QRect area();
  // The text's size on the picture, in pixels: the band's font at scale 1.
  static constexpr int kFontPixels = 20;

  // Draws the band with `text` where `target` (window pixels) shows area() at `scale`, the picture's scale in the
  // window. The band is drawn once per text and scale and kept.
  void paint(QPainter& p, const QRect& target, qreal scale, qreal devicePixelRatio, const QString& text);
  // The band as drawn for `text` at `scale`: area() scaled, transparent around the band.
  const QImage& image(const QString& text, qreal scale, qreal devicePixelRatio);

 private:
  QString text_;
  qreal scale_ = 0, dpr_ = 0;
  QImage image_;
};

}  // namespace ui
