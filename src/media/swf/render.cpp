// Brushes and pens of fill and line styles, and how fills and strokes are drawn under a colour transform.
#include "render.h"

#include <QColor>
#include <QGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

namespace swf {

namespace {

QColor toQColor(Rgba c) { return QColor(c.r, c.g, c.b, c.a); }

Qt::PenCapStyle toQt(Cap c) {
  switch (c) {
    case Cap::None:
      return Qt::FlatCap;
    case Cap::Square:
      return Qt::SquareCap;
    default:
      return Qt::RoundCap;
  }
}

Qt::PenJoinStyle toQt(Join j) {
  switch (j) {
    case Join::Bevel:
      return Qt::BevelJoin;
    case Join::Miter:
      return Qt::MiterJoin;
    default:
      return Qt::RoundJoin;
  }
}

}  // namespace

QTransform toQTransform(const Matrix& m) { return QTransform(m.sx, m.r0, m.r1, m.sy, m.tx, m.ty); }

QTransform showAll(const Movie& movie, const QRectF& target) {
  const double w = movie.frameSize.width(), h = movie.frameSize.height();
  const double scale = std::min(target.width() / w, target.height() / h);
  const double ox = target.x() + (target.width() - w * scale) / 2 - movie.frameSize.xmin * scale;
  const double oy = target.y() + (target.height() - h * scale) / 2 - movie.frameSize.ymin * scale;
  return QTransform(scale, 0, 0, scale, ox, oy);
}

std::vector<Rgba> gradientRamp(const FillStyle& fill, const ColorTransform& cx) {
  std::vector<Rgba> ramp;
  const auto& stops = fill.stops;
  if (stops.empty()) return ramp;
  ramp.resize(256);
  auto toLinear = [](uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  auto fromLinear = [](double c) {
    c = std::clamp(c, 0.0, 1.0);
    const double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(v * 255));
  };
  auto mix = [&](Rgba a, Rgba b, double t) {
    auto ch = [&](uint8_t x, uint8_t y) {
      if (fill.linearRgb) return fromLinear(toLinear(x) + (toLinear(y) - toLinear(x)) * t);
      return static_cast<uint8_t>(std::lround(x + (y - x) * t));
    };
    return Rgba{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), static_cast<uint8_t>(std::lround(a.a + (b.a - a.a) * t))};
  };
  for (int p = 0; p < 256; ++p) {
    // The first pair of neighbouring stops (in file order) that holds p; outside every
    // pair, the last stop at or before p, else the first stop.
    const Rgba* found = nullptr;
    Rgba c;
    for (size_t i = 0; i + 1 < stops.size() && !found; ++i) {
      const int r0 = stops[i].ratio, r1 = stops[i + 1].ratio;
      if (r0 <= p && p <= r1) {
        c = r1 == r0 ? stops[i].color : mix(stops[i].color, stops[i + 1].color, double(p - r0) / (r1 - r0));
        found = &c;
      }
    }
    if (!found) {
      c = stops.front().color;
      for (const auto& s : stops)
        if (s.ratio <= p) c = s.color;
    }
    ramp[p] = cx.apply(c);
  }
  return ramp;
}

QBrush makeBrush(const FillStyle& fill, const ColorTransform& cx) {
  switch (fill.kind) {
    case FillKind::Solid:
      return QBrush(toQColor(cx.apply(fill.color)));
    case FillKind::Linear:
    case FillKind::Radial:
    case FillKind::FocalRadial: {
      const std::vector<Rgba> ramp = gradientRamp(fill, cx);
      if (ramp.empty()) return QBrush(toQColor(cx.apply({0, 0, 0, 255})));  // Flash fills black
      if (fill.stops.size() == 1) return QBrush(toQColor(ramp.front()));
      // One stop per ratio position keeps Flash's lookup (hard steps, unordered stops).
      QGradientStops stops;
      stops.reserve(256);
      for (int i = 0; i < 256; ++i) stops.append({i / 255.0, toQColor(ramp[i])});
      QGradient g;
      if (fill.kind == FillKind::Linear)
        g = QLinearGradient(-16384, 0, 16384, 0);
      else  // a focal point on the circle itself would make Qt's gradient degenerate
        g = QRadialGradient(QPointF(0, 0), 16384, QPointF(std::clamp(fill.focal, -0.998, 0.998) * 16384, 0));
      g.setStops(stops);
      g.setSpread(fill.spread == Spread::Reflect  ? QGradient::ReflectSpread
                  : fill.spread == Spread::Repeat ? QGradient::RepeatSpread
                                                  : QGradient::PadSpread);
      QBrush brush(g);
      brush.setTransform(toQTransform(fill.matrix));
      return brush;
    }
    case FillKind::Bitmap:
      break;
  }
  return QBrush(Qt::NoBrush);  // bitmaps draw through their texture (drawFill)
}

namespace {

QImage transformed(const QImage& image, const ColorTransform& cx) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      if (qAlpha(row[x]) == 0) continue;  // add terms leave a transparent pixel transparent
      const Rgba c =
          cx.apply({uint8_t(qRed(row[x])), uint8_t(qGreen(row[x])), uint8_t(qBlue(row[x])), uint8_t(qAlpha(row[x]))});
      row[x] = qRgba(c.r, c.g, c.b, c.a);
    }
  }
  return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Fills a kept path through a private copy of it: drawing a path makes Qt keep a second, converted copy of its
// points inside it, for as long as the path lives; the kept shapes would carry that copy for good.
void fillKept(QPainter& p, const QPainterPath& path, const QBrush& brush) {
  if (path.isEmpty()) return;
  QPainterPath copy = path;
  const QPainterPath::Element first = path.elementAt(0);
  copy.setElementPositionAt(0, first.x, first.y);  // detaches the copy from the kept path
  p.fillPath(copy, brush);
}

// Paints a fill's seam a device pixel wide in the fill's own brush, outlined in device space
// (a fill is rasterised the same whatever the clip).
void drawSeam(QPainter& p, const FillGeometry& f, const QBrush& brush) {
  const QTransform t = p.transform();
  QPen pen(brush, 2);
  pen.setCosmetic(true);
  pen.setCapStyle(Qt::FlatCap);
  QPainterPathStroker stroker(pen);
  QPainterPath outline = stroker.createStroke(t.map(f.seam));
  outline.setFillRule(Qt::WindingFill);
  QBrush mapped = brush;
  mapped.setTransform(brush.transform() * t);
  p.save();
  p.setClipPath(f.seamArea, Qt::IntersectClip);
  p.resetTransform();
  p.fillPath(outline, mapped);
  p.restore();
}

}  // namespace

void drawFill(QPainter& p, const FillGeometry& f, const ColorTransform& cx, Smoothing smoothing) {
  if (f.style->kind != FillKind::Bitmap) {
    const QBrush& brush = cx.isIdentity() ? f.brush : makeBrush(*f.style, cx);
    fillKept(p, f.path, brush);
    const bool keepsOpaque = cx.mult[3] >= 256 && cx.add[3] >= 0;
    if (!f.seam.isEmpty() && keepsOpaque && p.opacity() >= 1 && p.testRenderHint(QPainter::Antialiasing))
      drawSeam(p, f, brush);
    return;
  }
  if (f.texture.isNull()) return;
  const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::SmoothPixmapTransform,
                  smoothing == Smoothing::Always || (smoothing == Smoothing::AsFillAsks && f.style->smoothed));
  const bool onlyAlpha = cx.add[0] == 0 && cx.add[1] == 0 && cx.add[2] == 0 && cx.add[3] == 0 && cx.mult[0] == 256 &&
                         cx.mult[1] == 256 && cx.mult[2] == 256;
  if (onlyAlpha) {
    const double opacity = p.opacity();
    p.setOpacity(opacity * std::clamp(cx.mult[3] / 256.0, 0.0, 1.0));
    fillKept(p, f.path, f.brush);
    p.setOpacity(opacity);
  } else {
    QBrush brush(transformed(f.texture, cx));
    brush.setTransform(f.textureTransform);
    fillKept(p, f.path, brush);
  }
  p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

QPen makePen(const LineStyle& line, const ColorTransform& cx) {
  QPen pen(line.fill && line.fill->kind != FillKind::Solid ? makeBrush(*line.fill, cx)
                                                           : QBrush(toQColor(cx.apply(line.color))),
           line.width);
  pen.setCapStyle(toQt(line.startCap));
  pen.setJoinStyle(toQt(line.join));
  if (line.join == Join::Miter) pen.setMiterLimit(line.miterLimit);
  if (line.width == 0) {
    pen.setWidth(1);  // a hairline: one pixel whatever the scale
    pen.setCosmetic(true);
  } else if (line.nonScaling) {
    pen.setWidthF(line.width / 20.0);
    pen.setCosmetic(true);
  }
  return pen;
}

namespace {

// The device width of a scaling line under `t`: for a line that scales with one axis only,
// that axis's scale; otherwise the narrowest the transformed pen gets.
double deviceLineWidth(const LineStyle& line, const QTransform& t) {
  const double xAxis = std::hypot(t.m11(), t.m12()), yAxis = std::hypot(t.m21(), t.m22());
  if (line.noHScale != line.noVScale) return line.width * (line.noHScale ? yAxis : xAxis);
  const double area = std::abs(t.m11() * t.m22() - t.m12() * t.m21());
  return line.width * area / std::max({xAxis, yAxis, 1e-9});
}

// Whether `t` scales both axes alike and keeps them at right angles.
bool uniform(const QTransform& t) {
  const double xAxis = std::hypot(t.m11(), t.m12()), yAxis = std::hypot(t.m21(), t.m22());
  const double tolerance = 1e-6 * std::max(xAxis, yAxis);
  return std::abs(xAxis - yAxis) <= tolerance && std::abs(t.m11() * t.m21() + t.m12() * t.m22()) <= tolerance * xAxis;
}

}  // namespace

void drawStroke(QPainter& p, const StrokeGeometry& s, const ColorTransform& cx, double minWidth) {
  QPen pen = cx.isIdentity() ? s.pen : makePen(*s.style, cx);
  const QTransform t = p.transform();
  if (!pen.isCosmetic()) {
    const double width = deviceLineWidth(*s.style, t);
    const bool oneAxis = s.style->noHScale != s.style->noVScale;
    if (width >= minWidth && (!oneAxis || uniform(t))) {
      fillKept(p, s.outline, pen.brush());  // the outline kept with the shape, stretched with it
      return;
    }
    pen.setWidthF(width);
    pen.setCosmetic(true);
  }
  if (pen.widthF() < minWidth) pen.setWidthF(minWidth);
  // Outlined in device space, where the pen's width is given.
  QPainterPathStroker stroker(pen);
  QPainterPath outline = stroker.createStroke(t.map(s.path));
  outline.setFillRule(Qt::WindingFill);
  QBrush brush = pen.brush();
  brush.setTransform(brush.transform() * t);
  p.resetTransform();
  p.fillPath(outline, brush);
  p.setTransform(t);
}

}  // namespace swf
