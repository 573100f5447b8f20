#include <QDeadlineTimer>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <set>

#include "effects.h"
#include "player_impl.h"

namespace swf {

namespace {

// Filters and blend modes draw through layer images: bounded in size and number per paint.
constexpr qint64 kMaxLayerPixels = FilterLimits{}.maxLayerPixels;
constexpr int kMaxLayersPerPaint = 64;
// What one paint() may cost of filters (the pixels of each layer times the passes its filters make over them);
// past it objects are drawn without their filters. Fill work is bounded by the movie's RenderBudget.
constexpr double kMaxFilterWork = 16e6;

// How many times the filters go over each pixel of their layer, in passes of a box blur: a colour matrix costs
// what eight of those do (twenty products, an unpremultiplying division and four roundings a pixel, where a pass of
// a blur adds and subtracts), so a movie of colour matrices is held to the time a movie of blurs is.
double filterPasses(const std::vector<Filter>& filters) {
  double passes = 0;
  for (const Filter& f : filters) {
    switch (f.kind) {
      case FilterKind::ColorMatrix:
        passes += 8;
        break;
      case FilterKind::Convolution:
        passes += std::max(1, f.columns * f.rows);
        break;
      default:  // blurs, at most three passes each way
        passes += 2 * std::clamp(f.passes, 1, 3);
        break;
    }
  }
  return passes;
}

}  // namespace

struct Painter::Impl {
  explicit Impl(bool keepsBackdrop) : keepsBackdrop(keepsBackdrop) {}

  // The backdrop: the bottom depths of the main timeline while they show the same plain, unchanging things (a
  // room, a garden), drawn once into an image like the one being painted; every later drawing copies its pixels
  // from there instead of filling those shapes again. Most frames of a movie change a mouth or a hand, and
  // redrawing what lies behind it (wide gradients, long outlines) was most of the cost of such a frame.
  struct BackdropEntry {
    uint16_t depth = 0;
    const CharacterRef* ref = nullptr;
    Matrix matrix;
    ColorTransform cxform;
    uint16_t ratio = 0;
    bool visible = true;
    std::optional<Rgba> backing;
    bool operator==(const BackdropEntry&) const = default;
  };
  struct Backdrop {
    std::vector<BackdropEntry> entries;
    QRectF target;
    Quality quality = Quality::High;
    QImage image;
  };
  const bool keepsBackdrop;
  Backdrop backdrop;
  std::set<uint16_t> unsteadyDepths;  // depths seen changing: never part of the backdrop again
  uint64_t drawing = 0;               // the player's start that the backdrop was learnt from

  // While paint() runs: the player drawn, the painter's clip in device coordinates, device pixels per movie
  // pixel and the layers drawn so far.
  const Player::Impl* player_ = nullptr;
  QRectF deviceClip;
  double pixelScale = 1;
  int layersThisPaint = 0;
  // What this paint() has cost so far (see RenderBudget::fillWork, kMaxFilterWork), when it must end and whether it
  // ended in time (past a budget it still has, drawing what the budget allows).
  double fillWork = 0;
  double filterWork = 0;
  bool complete = true;
  QDeadlineTimer deadline{QDeadlineTimer::Forever};
  // What this paint() may still decode of bitmaps: all it needs without a deadline.
  DecodeAllowance decode;

  // Takes `work` from what is left of fill work; false (nothing more is drawn of the object) past the budget
  // or the deadline.
  bool spendFill(double work) {
    if (!inTime() || fillWork + work > player_->cache->budget().fillWork) return false;
    fillWork += work;
    return true;
  }
  // False once the deadline has passed: the drawing is then cut short, and not complete.
  bool inTime() {
    if (complete && deadline.hasExpired()) complete = false;
    return complete;
  }

  void paint(const Player::Impl& player, QPainter& p, const QRectF& target);
  void paintClipped(QPainter& p, const QRectF& target);

  // ---- drawing

  bool antialiased() const { return player_->quality != Quality::Low; }
  // Flash's hairline rule at its lower qualities: no line thinner than one device pixel, so that a thin line scaled
  // down stays seen. High and best draw a thin line as thin as it is (our own movies are drawn at high).
  double minimumLine() const {
    return player_->quality == Quality::Low || player_->quality == Quality::Medium ? 1.0 : 0.0;
  }
  Smoothing smoothing() const {
    switch (player_->quality) {
      case Quality::Medium:
        return Smoothing::Never;
      case Quality::Best:
        return Smoothing::Always;
      default:
        return Smoothing::AsFillAsks;
    }
  }

  void drawShape(QPainter& p, const ShapeGeometry& g, const ColorTransform& cx) {
    const Smoothing bitmaps = smoothing();
    for (const GroupGeometry& group : g.groups) {
      for (const FillGeometry& f : group.fills) drawFill(p, f, cx, bitmaps);
      for (const StrokeGeometry& s : group.strokes) drawStroke(p, s, cx, minimumLine());
    }
  }

  void maskPath(const DisplayObject& o, const QTransform& t, QPainterPath& out, int nesting) {
    if (!o.ref || nesting > kMaxNesting) return;
    const QTransform here = toQTransform(o.at.matrix) * t;
    if (auto g = player_->cache->geometry(*o.ref, o.at.ratio)) {  // no bitmap needed: the paths only
      out.addPath(here.map(g->coverage()));
    } else if (o.sprite) {
      maskList(*o.sprite, here, out, nesting + 1);
    }
  }

  // What a sprite used as a mask covers: what it shows, so that its children under a clip layer of their own count
  // only inside that layer, and the clip layer itself not at all.
  void maskList(const TimelineState& s, const QTransform& t, QPainterPath& out, int nesting) {
    struct Clip {
      uint16_t until;
      QPainterPath area;
    };
    std::vector<Clip> clips;
    for (const auto& [depth, child] : s.list) {
      std::erase_if(clips, [d = depth](const Clip& c) { return c.until < d; });
      if (child.at.clipDepth > depth) {
        Clip c{child.at.clipDepth, {}};
        c.area.setFillRule(Qt::WindingFill);
        maskPath(child, t, c.area, nesting);
        clips.push_back(std::move(c));
        continue;
      }
      if (child.at.clipDepth) continue;  // a mask that masks nothing
      if (clips.empty()) {
        maskPath(child, t, out, nesting);
        continue;
      }
      QPainterPath part;
      part.setFillRule(Qt::WindingFill);
      maskPath(child, t, part, nesting);
      for (const Clip& c : clips) part = part.intersected(c.area);
      out = out.united(part);
      out.setFillRule(Qt::WindingFill);
    }
  }

  // Draws the list's entries from `first` (in depth order) up to, not including, `end`.
  void drawList(QPainter& p, const TimelineState& s, const QTransform& t, const ColorTransform& cx, int nesting,
                bool inLayer, size_t first = 0, size_t end = SIZE_MAX) {
    struct Clip {
      uint16_t until;
      QPainterPath area;  // device coordinates
    };
    std::vector<Clip> clips;
    size_t index = 0;
    for (const auto& [depth, o] : s.list) {
      if (index == end) break;
      if (index++ < first) continue;
      std::erase_if(clips, [d = depth](const Clip& c) { return c.until < d; });
      if (o.at.clipDepth > depth) {
        Clip c{o.at.clipDepth, {}};
        c.area.setFillRule(Qt::WindingFill);
        maskPath(o, t, c.area, nesting);
        clips.push_back(std::move(c));
        continue;
      }
      if (o.at.clipDepth) continue;  // a mask that masks nothing
      if (clips.empty()) {
        drawObject(p, o, t, cx, nesting, inLayer);
      } else {
        p.save();
        p.setTransform(QTransform());
        for (const Clip& c : clips) p.setClipPath(c.area, Qt::IntersectClip);
        drawObject(p, o, t, cx, nesting, inLayer);
        p.restore();
      }
    }
  }

  // The device-space bounds of an object, without its own filters.
  QRectF deviceBounds(const DisplayObject& o, const QTransform& t, int nesting) {
    if (!o.ref || nesting > kMaxNesting) return {};
    if (!o.isContainer()) {
      const Box box = player_->bounds.of(o);
      return t.mapRect(box.rect).adjusted(-box.pxMargin, -box.pxMargin, box.pxMargin, box.pxMargin);
    }
    QRectF r;
    if (o.sprite)
      for (const auto& [depth, child] : o.sprite->list) {
        if (!child.ref || !child.at.visible || (child.at.clipDepth && child.at.clipDepth <= depth)) continue;
        QRectF c = deviceBounds(child, toQTransform(child.at.matrix) * t, nesting + 1);
        double reach = 0;
        for (const Filter& f : child.at.filters) reach += filterReach(f) * pixelScale;
        r |= c.adjusted(-reach, -reach, reach, reach);
      }
    return r;
  }

  void drawObject(QPainter& p, const DisplayObject& o, const QTransform& parent, const ColorTransform& parentCx,
                  int nesting, bool inLayer) {
    if (!o.ref || nesting > kMaxNesting || !o.at.visible) return;
    const QTransform t = toQTransform(o.at.matrix) * parent;
    const ColorTransform cx = o.at.cxform.then(parentCx);
    if (o.composited()) {
      drawComposited(p, o, t, cx, nesting, inLayer);
      return;
    }
    drawContent(p, o, t, cx, nesting, inLayer);
  }

  bool missesClip(const Box& box, const QTransform& t) const {
    const QRectF r = t.mapRect(box.rect).adjusted(-box.pxMargin, -box.pxMargin, box.pxMargin, box.pxMargin);
    return !r.intersects(deviceClip);
  }

  // An opaque background: the object's area filled under it in the colour given, whose alpha does not count (the
  // backing is opaque), coloured by the object's colour transform as its own fills are.
  void drawBacking(QPainter& p, const DisplayObject& o, const QTransform& t, const ColorTransform& cx, int nesting) {
    const QRectF area = player_->bounds.area(o, nesting);
    if (area.isEmpty() || !inTime()) return;
    Rgba c = *o.at.opaqueBackground;
    c.a = 255;
    c = cx.apply(c);
    QPainterPath path;
    path.addPolygon(t.map(QPolygonF(area)));
    p.save();
    p.resetTransform();
    p.fillPath(path, QColor(c.r, c.g, c.b, c.a));
    p.restore();
  }

  void drawContent(QPainter& p, const DisplayObject& o, const QTransform& t, const ColorTransform& cx, int nesting,
                   bool inLayer) {
    if (o.at.opaqueBackground) drawBacking(p, o, t, cx, nesting);
    if (o.isContainer()) {
      if (o.sprite) drawList(p, *o.sprite, t, cx, nesting + 1, inLayer);
      return;
    }
    const Box* shapeBox = player_->bounds.shape(*o.ref);
    if (shapeBox && missesClip(*shapeBox, t)) return;
    if (!inTime()) return;  // past the deadline nothing more is built or decoded
    auto g = player_->cache->geometry(*o.ref, o.at.ratio, &decode);
    if (!g) return;
    if (!shapeBox && missesClip(boundsOf(*g), t)) return;  // morph shapes at their ratio, texts
    if (!spendFill(g->fillWork(std::sqrt(std::abs(t.determinant()))))) return;
    p.setTransform(t);
    drawShape(p, *g, cx);
  }

  void drawComposited(QPainter& p, const DisplayObject& o, const QTransform& t, const ColorTransform& cx, int nesting,
                      bool inLayer);

  // ---- the backdrop

  // Whether an object always looks the same: plain shapes and texts, and clips of one frame holding only such.
  bool stillObject(const DisplayObject& o, int nesting) {
    if (!o.ref || nesting > kMaxNesting) return false;
    if (o.at.clipDepth || o.composited()) return false;
    switch (o.ref->kind) {
      case CharacterKind::Shape:
      case CharacterKind::Text:
      case CharacterKind::EditText:
        return true;
      case CharacterKind::Sprite:
        if (!o.sprite || !o.sprite->timeline || o.sprite->timeline->frames.size() > 1) return false;
        for (const auto& [depth, child] : o.sprite->list)
          if (!stillObject(child, nesting + 1)) return false;
        return true;
      default:
        return false;  // buttons follow the pointer, morph shapes their ratio
    }
  }

  // The leading entries of the main timeline that can make the backdrop now.
  std::vector<BackdropEntry> stillBottom() {
    std::vector<BackdropEntry> entries;
    for (const auto& [depth, o] : player_->list.root().list) {
      if (unsteadyDepths.count(depth) || !stillObject(o, 0)) break;
      entries.push_back({depth, o.ref, o.at.matrix, o.at.cxform, o.at.ratio, o.at.visible, o.at.opaqueBackground});
    }
    return entries;
  }

  // Copies the backdrop into what the painter's clip shows, drawing it first if it is new or changed, and
  // returns how many bottom entries it stands for (0: there is none, they are to be drawn as usual).
  // It is used only where its pixels are exactly those a drawing would give: into an image of the same format,
  // with no transformation, so that the backdrop and the image share every device coordinate.
  size_t paintBackdrop(QPainter& p, const QRectF& target, const QTransform& base) {
    QPaintDevice* device = p.device();
    if (!device || device->devType() != QInternal::Image || !p.deviceTransform().isIdentity()) return 0;
    const auto& image = *static_cast<const QImage*>(device);
    std::vector<BackdropEntry> entries = stillBottom();
    const bool sameDrawing = backdrop.target == target && backdrop.quality == player_->quality &&
                             backdrop.image.size() == image.size() && backdrop.image.format() == image.format();
    if (sameDrawing && entries != backdrop.entries && !backdrop.entries.empty()) {
      // Something it showed changed: that depth is left out from now on.
      for (const BackdropEntry& was : backdrop.entries) {
        const bool kept = std::find(entries.begin(), entries.end(), was) != entries.end();
        if (!kept) unsteadyDepths.insert(was.depth);
      }
      entries = stillBottom();
    }
    if (entries.empty()) {
      backdrop = {};
      return 0;
    }
    if (!sameDrawing || entries != backdrop.entries) {
      backdrop.entries = entries;
      backdrop.target = target;
      backdrop.quality = player_->quality;
      backdrop.image = QImage(image.size(), image.format());
      QPainter bp(&backdrop.image);
      bp.setClipRect(target);
      const QRectF savedClip = deviceClip;
      deviceClip = target;
      const Movie& m = *player_->movie;
      bp.setRenderHints(p.renderHints());
      bp.fillRect(target, QColor(m.background.r, m.background.g, m.background.b));
      bp.setRenderHint(QPainter::Antialiasing, antialiased());
      bp.setPen(Qt::NoPen);
      drawList(bp, player_->list.root(), base, ColorTransform{}, 0, false, 0, entries.size());
      bp.end();  // before the image may go
      deviceClip = savedClip;
      if (!complete || decode.deferred) {  // cut short, or a bitmap still to come: not a backdrop to keep
        backdrop = {};
        return 0;
      }
    }
    const QRect area = p.clipBoundingRect().toAlignedRect() & target.toAlignedRect();
    p.drawImage(area, backdrop.image, area);
    return entries.size();
  }
};

// Draws an object alone into a layer image, filters it, and blends the layer onto what
// the painter holds. Modes QPainter does not offer are computed from the pixels below,
// which needs the painter to draw into an image; elsewhere they fall back to normal.
void Painter::Impl::drawComposited(QPainter& p, const DisplayObject& o, const QTransform& t, const ColorTransform& cx,
                                   int nesting, bool inLayer) {
  const BlendMode mode = o.at.blend;
  if ((mode == BlendMode::Alpha || mode == BlendMode::Erase) && !inLayer) return;  // they act on a layer only
  double reach = 0;
  for (const Filter& f : o.at.filters) reach += filterReach(f) * pixelScale;
  const QRectF content = deviceBounds(o, t, nesting).adjusted(-reach, -reach, reach, reach);
  const QRect layerArea = deviceClip.adjusted(-reach, -reach, reach, reach).toAlignedRect();
  const QRect area = content.toAlignedRect() & layerArea;
  const double work = double(area.width()) * area.height() * filterPasses(o.at.filters);
  if (!inTime()) return;
  if (++layersThisPaint > kMaxLayersPerPaint || filterWork + work > kMaxFilterWork) {
    drawContent(p, o, t, cx, nesting, inLayer);
    return;
  }
  if (area.isEmpty() || static_cast<qint64>(area.width()) * area.height() > kMaxLayerPixels) return;
  // What the clip lets through of the layer, in its own coordinates: filters need not finish the rest.
  const QRect shown = deviceClip.toAlignedRect().translated(-area.topLeft()) & QRect(QPoint(0, 0), area.size());
  filterWork += work;
  if (shown.isEmpty()) return;
  QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    const QRectF savedClip = deviceClip;
    deviceClip = QRectF(0, 0, area.width(), area.height());
    QPainter lp(&layer);
    lp.setRenderHint(QPainter::Antialiasing, antialiased());
    lp.setPen(Qt::NoPen);
    drawContent(lp, o, t * QTransform::fromTranslate(-area.x(), -area.y()), cx, nesting, true);
    deviceClip = savedClip;
  }
  if (!o.at.filters.empty()) applyFilters(layer, o.at.filters, pixelScale, shown);
  p.save();
  p.resetTransform();
  QPaintDevice* device = p.device();
  const bool custom = mode != BlendMode::Normal && mode != BlendMode::Layer;
  if (custom && device && device->devType() == QInternal::Image) {
    QImage below = static_cast<const QImage*>(device)->copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    blendInto(below, layer, mode);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(area.topLeft(), below);
  } else {
    p.drawImage(area.topLeft(), layer);
  }
  p.restore();
}

void Painter::Impl::paint(const Player::Impl& player, QPainter& p, const QRectF& target) {
  if (player.drawing != drawing) {
    // Another player, or the same one started again: what was learnt of the last one does not hold.
    backdrop = {};
    unsteadyDepths.clear();
    drawing = player.drawing;
  }
  player_ = &player;
  fillWork = filterWork = 0;
  complete = true;
  decode = deadline.isForever() ? DecodeAllowance::unbounded()
                                : DecodeAllowance{player.cache->budget().decodedBytesPerDrawing, false, false,
                                                  player.cache->budget().inflatedBytesPerDrawing};
  // A clip of several rectangles is painted one rectangle at a time: through a single
  // rectangle the painter blends edges exactly as without a clip, so a repainted area
  // (see repaintArea) matches a full drawing to the last bit.
  if (p.hasClipping()) {
    const QRegion clip = p.clipRegion();
    if (clip.rectCount() > 1) {
      for (const QRect& r : clip) {
        p.save();
        p.setClipRect(r);
        paintClipped(p, target);
        p.restore();
      }
      player_ = nullptr;
      return;
    }
  }
  paintClipped(p, target);
  player_ = nullptr;
}

void Painter::Impl::paintClipped(QPainter& p, const QRectF& target) {
  const Movie& m = *player_->movie;
  p.save();
  p.setClipRect(target, Qt::IntersectClip);
  deviceClip = p.transform().mapRect(p.clipBoundingRect());
  if (deviceClip.isEmpty()) {
    p.restore();
    return;
  }
  const double w = m.frameSize.width(), h = m.frameSize.height();
  if (w > 0 && h > 0) {
    const QTransform base = showAll(m, target) * p.transform();
    pixelScale = std::sqrt(std::abs(base.determinant())) * 20;
    layersThisPaint = 0;
    const size_t behind = keepsBackdrop ? paintBackdrop(p, target, base) : 0;
    if (!behind) p.fillRect(target, QColor(m.background.r, m.background.g, m.background.b));
    p.setRenderHint(QPainter::Antialiasing, antialiased());
    p.setPen(Qt::NoPen);
    drawList(p, player_->list.root(), base, ColorTransform{}, 0, false, behind);
  } else {
    p.fillRect(target, QColor(m.background.r, m.background.g, m.background.b));
  }
  p.restore();
}

Painter::Painter() : Painter(true) {}
Painter::Painter(bool keepsBackdrop) : d(std::make_unique<Impl>(keepsBackdrop)) {}
Painter::~Painter() = default;
Painter::Painter(Painter&&) noexcept = default;
Painter& Painter::operator=(Painter&&) noexcept = default;

bool Painter::paint(const Player& player, QPainter& p, const QRectF& target) {
  if (!player.d || target.isEmpty()) return true;
  d->paint(*player.d, p, target);
  return d->complete && !d->decode.deferred;
}

void Painter::setDeadline(QDeadlineTimer deadline) { d->deadline = deadline; }

void Player::paint(QPainter& p, const QRectF& target) const {
  // Drawn once: nothing to keep for a next frame.
  Painter(false).paint(*this, p, target);
}

}  // namespace swf
