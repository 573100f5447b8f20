// Shape geometry as it is built from a shape (paths, brushes, pens, textures and what filling it costs), and the
// cache that builds each character's geometry once per movie within its budgets.
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

#include "bitmap.h"
#include "render.h"
#include "text.h"

namespace swf {

namespace {

// The texture of a bitmap fill over `path`: clipped fills get the bitmap's edge pixels
// repeated outwards as far as the path reaches (within a bound), so that outside the
// bitmap the edge colours continue; repeating fills use the bitmap as it is.
void prepareTexture(FillGeometry& f, const QImage& image, qint64* pixelBytes) {
  const FillStyle& fill = *f.style;
  const QTransform m = toQTransform(fill.matrix);
  bool invertible = false;
  const QTransform inv = m.inverted(&invertible);
  if (!invertible || image.isNull()) return;
  f.textureTransform = m;
  if (!fill.clipped) {
    f.texture = image;
    return;
  }
  constexpr int kMaxPad = 2048;
  const QRectF r = inv.mapRect(f.path.boundingRect());
  auto pad = [](double beyond) { return static_cast<int>(std::clamp(std::ceil(beyond) + 2, 1.0, double(kMaxPad))); };
  const int w = image.width(), h = image.height();
  const int left = pad(-r.left()), top = pad(-r.top()), right = pad(r.right() - w), bottom = pad(r.bottom() - h);
  const qint64 bytes = qint64(w + left + right) * (h + top + bottom) * 4;
  if (bytes > ReaderLimits{}.maxBitmapBytes || (pixelBytes && bytes > *pixelBytes)) {
    f.texture = image;  // too far to extend: the bitmap alone
    return;
  }
  if (pixelBytes) *pixelBytes -= bytes;
  QImage t(w + left + right, h + top + bottom, QImage::Format_ARGB32_Premultiplied);
  if (t.isNull()) return;
  for (int y = 0; y < t.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(std::clamp(y - top, 0, h - 1)));
    auto* dst = reinterpret_cast<QRgb*>(t.scanLine(y));
    for (int x = 0; x < left; ++x) dst[x] = src[0];
    std::copy(src, src + w, dst + left);
    for (int x = left + w; x < t.width(); ++x) dst[x] = src[w - 1];
  }
  f.texture = t;
  f.textureTransform = QTransform::fromTranslate(-left, -top) * m;
}

void addCost(ShapeGeometry& g, const QPainterPath& path) {
  const int n = path.elementCount();
  g.elements += size_t(n);
  for (int i = 1; i < n; ++i) g.rows += std::abs(path.elementAt(i).y - path.elementAt(i - 1).y);
}

}  // namespace

ShapeGeometry buildShapeGeometry(const Shape& shape, const BitmapLookup& bitmaps, qint64* pixelBytes) {
  ShapeGeometry g;
  const ColorTransform identity;
  for (const StyleGroup& group : shape.groups) {
    GroupGeometry gg;
    auto fills = assembleFills(group, shape.windingRule);
    auto seams = assembleSeams(group);
    auto areas = seamAreas(group, fills);
    for (size_t i = 0; i < fills.size(); ++i) {
      if (fills[i].isEmpty()) continue;
      FillGeometry f{std::move(fills[i]), &group.fills[i],    makeBrush(group.fills[i], identity), {}, {},
                     std::move(seams[i]), std::move(areas[i])};
      if (f.style->kind == FillKind::Bitmap) {
        const QImage* image = bitmaps ? bitmaps(f.style->bitmapId) : nullptr;
        if (image) prepareTexture(f, *image, pixelBytes);
        if (!f.texture.isNull()) {
          f.brush = QBrush(f.texture);
          f.brush.setTransform(f.textureTransform);
        }
      }
      gg.fills.push_back(std::move(f));
    }
    auto strokes = assembleStrokes(group);
    for (size_t i = 0; i < strokes.size(); ++i) {
      if (strokes[i].isEmpty()) continue;
      QPen pen = makePen(group.lines[i], identity);
      QPainterPath outline;
      if (!pen.isCosmetic()) {
        QPainterPathStroker stroker(pen);
        outline = stroker.createStroke(strokes[i]);
        outline.setFillRule(Qt::WindingFill);
      }
      gg.strokes.push_back({std::move(strokes[i]), &group.lines[i], std::move(pen), std::move(outline)});
    }
    for (const FillGeometry& f : gg.fills) addCost(g, f.path);
    for (const StrokeGeometry& s : gg.strokes) addCost(g, s.pen.isCosmetic() ? s.path : s.outline);
    g.groups.push_back(std::move(gg));
  }
  return g;
}

QPainterPath ShapeGeometry::coverage() const {
  QPainterPath all;
  for (const auto& g : groups)
    for (const auto& f : g.fills) all = all.united(f.path);
  return all;
}

RenderCache::RenderCache(const Movie& movie, const RenderBudget& budget)
    : movie_(&movie), budget_(budget), pixelBytesLeft_(budget.pixelBytes), edgesLeft_(budget.builtEdges) {
  bitmaps_.resize(movie.bitmaps.size());
  shapes_.resize(movie.shapes.size());
  texts_.resize(movie.texts.size());
  editTexts_.resize(movie.editTexts.size());
  morphs_.resize(movie.morphs.size());
}

const QImage* RenderCache::bitmap(uint16_t id) const {
  std::lock_guard lock(mutex_);
  return bitmapLocked(id);
}

// Decoded when first drawn, within what is left of the movie's pixel budget.
const QImage* RenderCache::bitmapLocked(uint16_t id) const {
  const CharacterRef* ref = movie_->find(id);
  if (!ref || ref->kind != CharacterKind::Bitmap || ref->index >= bitmaps_.size()) return nullptr;
  auto& image = bitmaps_[ref->index];
  if (!image) {
    ReaderLimits limits;
    limits.maxBitmapBytes = std::min(limits.maxBitmapBytes, pixelBytesLeft_);
    image = std::make_unique<QImage>(decodeBitmap(movie_->bitmaps[ref->index], movie_->jpegTables, limits));
    pixelBytesLeft_ -= image->sizeInBytes();
  }
  return image->isNull() ? nullptr : image.get();
}

std::shared_ptr<const RenderCache::Built> RenderCache::build(Shape shape, bool keptForGood) const {
  auto b = std::make_shared<Built>();
  b->shape = std::move(shape);
  if (affordable(b->shape, keptForGood))
    b->geometry = buildShapeGeometry(
        b->shape, [this](uint16_t id) { return bitmapLocked(id); }, &pixelBytesLeft_);
  return b;
}

// Whether a shape is within the budget of one shape and, when it is kept for good, of what is left of the movie's
// (where it is then counted).
bool RenderCache::affordable(const Shape& shape, bool keptForGood) const {
  size_t edges = 0;
  for (const StyleGroup& g : shape.groups) edges += g.edges.size();
  if (edges > budget_.shapeEdges) return false;
  if (!keptForGood) return true;
  if (edges > edgesLeft_) return false;
  edgesLeft_ -= edges;
  return true;
}

const ShapeGeometry& RenderCache::shape(uint32_t index) const {
  std::lock_guard lock(mutex_);
  auto& g = shapes_[index];
  if (!g) {
    const Shape& s = movie_->shapes[index];
    g = std::make_unique<const ShapeGeometry>(
        affordable(s, true) ? buildShapeGeometry(
                                  s, [this](uint16_t id) { return bitmapLocked(id); }, &pixelBytesLeft_)
                            : ShapeGeometry{});
  }
  return *g;
}

// A morph shape at one ratio; the ratios met are kept, up to 64 of each morph shape and while the edges of all
// those kept stay within the budget.
std::shared_ptr<const RenderCache::Built> RenderCache::morphAt(uint32_t index, uint16_t ratio) const {
  KeptMorphs& kept = morphs_[index];
  auto it = kept.byRatio.find(ratio);
  if (it != kept.byRatio.end()) return it->second;
  constexpr size_t kMaxRatiosKept = 64;
  const MorphShape& morph = movie_->morphs[index];
  size_t edges = 0;
  for (const StyleGroup& g : morph.start.groups) edges += g.edges.size();
  if (kept.byRatio.size() >= kMaxRatiosKept || keptMorphEdges_ + edges > budget_.keptMorphEdges) {
    keptMorphEdges_ -= kept.edges;
    kept = {};
  }
  std::shared_ptr<const Built> built = build(edges <= budget_.shapeEdges ? morphShapeAt(morph, ratio) : Shape{}, false);
  if (keptMorphEdges_ + edges <= budget_.keptMorphEdges) {
    kept.byRatio.emplace(ratio, built);
    kept.edges += edges;
    keptMorphEdges_ += edges;
  }
  return built;
}

std::shared_ptr<const ShapeGeometry> RenderCache::geometry(const CharacterRef& ref, uint16_t ratio) const {
  auto of = [](const std::shared_ptr<const Built>& b) { return std::shared_ptr<const ShapeGeometry>(b, &b->geometry); };
  std::lock_guard lock(mutex_);
  switch (ref.kind) {
    case CharacterKind::Shape:
      return std::shared_ptr<const ShapeGeometry>(std::shared_ptr<const void>(), &shape(ref.index));
    case CharacterKind::Text: {
      auto& b = texts_[ref.index];
      if (!b) b = build(textShape(movie_->texts[ref.index], *movie_), true);
      return of(b);
    }
    case CharacterKind::EditText: {
      auto& b = editTexts_[ref.index];
      if (!b) b = build(editTextShape(movie_->editTexts[ref.index], *movie_), true);
      return of(b);
    }
    case CharacterKind::Morph:
      return of(morphAt(ref.index, ratio));
    default:
      return nullptr;
  }
}

}  // namespace swf
