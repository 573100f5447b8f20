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
  double rows = 0;
  for (int i = 1; i < n; ++i) rows += std::abs(path.elementAt(i).y - path.elementAt(i - 1).y);
  if (rows <= 0) return;
  const QRectF r = path.boundingRect();
  g.paths.push_back({rows, r.width(), rows / std::max(r.height(), 1.0)});
}

void textureFill(FillGeometry& f, const BitmapLookup& bitmaps, qint64* pixelBytes) {
  const QImage* image = bitmaps ? bitmaps(f.style->bitmapId) : nullptr;
  if (image) prepareTexture(f, *image, pixelBytes);
  if (!f.texture.isNull()) {
    f.brush = QBrush(f.texture);
    f.brush.setTransform(f.textureTransform);
  }
}

}  // namespace

void addTextures(ShapeGeometry& g, const BitmapLookup& bitmaps, qint64* pixelBytes) {
  for (GroupGeometry& group : g.groups)
    for (FillGeometry& f : group.fills)
      if (f.style->kind == FillKind::Bitmap && f.texture.isNull()) textureFill(f, bitmaps, pixelBytes);
}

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
      if (f.style->kind == FillKind::Bitmap) textureFill(f, bitmaps, pixelBytes);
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

double ShapeGeometry::fillWork(double scale) const {
  double work = double(elements);
  for (const PathCost& c : paths) work += c.rows * scale * (1 + 0.25 * std::min(c.width * scale, c.crossings));
  return work;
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
  declared_.assign(movie.bitmaps.size(), -1);
  shapes_.resize(movie.shapes.size());
  shapeLacksBitmaps_.resize(movie.shapes.size());
  texts_.resize(movie.texts.size());
  editTexts_.resize(movie.editTexts.size());
  morphs_.resize(movie.morphs.size());
}

const QImage* RenderCache::bitmap(uint16_t id) const {
  std::lock_guard lock(mutex_);
  return bitmapLocked(id);
}

qint64 RenderCache::declaredBytes(uint32_t index) const {
  qint64& bytes = declared_[index];
  if (bytes < 0) {
    const QSize size = bitmapSize(movie_->bitmaps[index], movie_->jpegTables);
    bytes = size.isValid() ? qint64(size.width()) * size.height() * 4 : 0;
  }
  return bytes;
}

// Decoded when first drawn, within what is left of the movie's pixel budget, which the size the bitmap declares
// is taken from before decoding it; a 32-bit lossless one is inflated to its end from where its stream stands.
const QImage* RenderCache::bitmapLocked(uint16_t id) const {
  const CharacterRef* ref = movie_->find(id);
  if (!ref || ref->kind != CharacterKind::Bitmap || ref->index >= bitmaps_.size()) return nullptr;
  auto& image = bitmaps_[ref->index];
  if (!image && !inflateSome(ref->index, std::numeric_limits<qint64>::max())) {
    ReaderLimits limits;
    limits.maxBitmapBytes = std::min(limits.maxBitmapBytes, pixelBytesLeft_);
    const qint64 declared = declaredBytes(ref->index);
    if (declared > limits.maxBitmapBytes) {
      image = std::make_unique<QImage>();
    } else {
      image = std::make_unique<QImage>(decodeBitmap(movie_->bitmaps[ref->index], movie_->jpegTables, limits));
      pixelBytesLeft_ -= std::max(declared, image->sizeInBytes());
    }
  }
  return image->isNull() ? nullptr : image.get();
}

// Bitmaps for building a geometry: those decoded already, and those `decode` allows now. A bitmap not decoded yet
// that it does not allow is left out, and `missing` set.
BitmapLookup RenderCache::lookupWithin(DecodeAllowance* decode, bool& missing) const {
  return [this, decode, &missing](uint16_t id) -> const QImage* {
    const CharacterRef* ref = movie_->find(id);
    if (!ref || ref->kind != CharacterKind::Bitmap || ref->index >= bitmaps_.size()) return nullptr;
    if (!bitmaps_[ref->index] && decode && decode->inflateBytes &&
        LosslessInflate::suits(movie_->bitmaps[ref->index], ReaderLimits{}))
      return inflateWithin(ref->index, *decode, missing);
    if (!bitmaps_[ref->index]) {
      const qint64 bytes = declaredBytes(ref->index);
      if (!decode || (decode->decodedAny && bytes > decode->bytes)) {
        missing = true;
        if (decode) decode->deferred = true;
        return nullptr;
      }
      decode->bytes -= std::min(bytes, decode->bytes);
      decode->decodedAny = true;
    }
    return bitmapLocked(id);
  };
}

// A 32-bit lossless bitmap in a drawing that must end in time: a slice of it inflated, within what is left of the
// drawing's allowance (the first bitmap of a drawing goes on whatever is left), the rest in the next drawings.
const QImage* RenderCache::inflateWithin(uint32_t index, DecodeAllowance& decode, bool& missing) const {
  const qint64 slice = std::min(*decode.inflateBytes, decode.decodedAny ? decode.bytes : *decode.inflateBytes);
  decode.decodedAny = true;
  qint64 used = 0;
  const bool whole = slice > 0 && inflateSome(index, slice, &used);
  *decode.inflateBytes -= used;
  decode.bytes -= std::min(used, decode.bytes);
  if (!whole) {
    missing = true;
    decode.deferred = true;
    return nullptr;
  }
  return bitmaps_[index]->isNull() ? nullptr : bitmaps_[index].get();
}

// Inflates up to `bytes` more of a 32-bit lossless bitmap, started within what is left of the movie's pixel budget
// (and charged at its declared size then); true once the bitmap is decoded or known to draw nothing. False for
// other bitmaps, decoded whole by bitmapLocked. `used`, when given, is set to the bytes inflated.
bool RenderCache::inflateSome(uint32_t index, qint64 bytes, qint64* used) const {
  const Bitmap& b = movie_->bitmaps[index];
  auto& image = bitmaps_[index];
  if (image) return true;
  auto& pending = inflating_[index];
  if (!pending) {
    if (!LosslessInflate::suits(b, ReaderLimits{})) {
      inflating_.erase(index);
      return false;
    }
    const qint64 declared = declaredBytes(index);
    if (declared > pixelBytesLeft_) {
      inflating_.erase(index);
      image = std::make_unique<QImage>();
      return true;
    }
    pixelBytesLeft_ -= declared;
    pending = std::make_unique<LosslessInflate>(b);
  }
  const qint64 before = pending->inflated();
  const bool done = pending->step(bytes);
  if (used) *used = pending->inflated() - before;
  if (!done) return false;
  image = std::make_unique<QImage>(pending->take());
  inflating_.erase(index);
  return true;
}

std::shared_ptr<const RenderCache::Built> RenderCache::build(Shape shape, bool keptForGood, DecodeAllowance* decode,
                                                             bool& missing) const {
  auto b = std::make_shared<Built>();
  b->shape = std::move(shape);
  if (affordable(b->shape, keptForGood))
    b->geometry = buildShapeGeometry(b->shape, lookupWithin(decode, missing), &pixelBytesLeft_);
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

// The edges a text may have: its outlines are not built past them (it then draws nothing).
size_t RenderCache::textEdgesLeft() const { return std::min(budget_.shapeEdges, edgesLeft_); }

std::shared_ptr<const ShapeGeometry> RenderCache::shape(uint32_t index, DecodeAllowance* decode) const {
  std::lock_guard lock(mutex_);
  auto& g = shapes_[index];
  bool missing = false;
  if (!g) {
    const Shape& s = movie_->shapes[index];
    g = std::make_shared<const ShapeGeometry>(
        affordable(s, true) ? buildShapeGeometry(s, lookupWithin(decode, missing), &pixelBytesLeft_) : ShapeGeometry{});
    shapeLacksBitmaps_[index] = missing;
  } else if (shapeLacksBitmaps_[index] && decode) {
    // Its paths stay; the textures of the bitmaps decoded since are added to a copy, as those holding the
    // geometry may be drawing it.
    auto more = std::make_shared<ShapeGeometry>(*g);
    addTextures(*more, lookupWithin(decode, missing), &pixelBytesLeft_);
    g = std::move(more);
    shapeLacksBitmaps_[index] = missing;
  }
  return g;
}

// A morph shape at one ratio; the ratios met are kept, up to 64 of each morph shape and while the edges of all
// those kept stay within the budget.
std::shared_ptr<const RenderCache::Built> RenderCache::morphAt(uint32_t index, uint16_t ratio,
                                                               DecodeAllowance* decode) const {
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
  bool missing = false;
  std::shared_ptr<const Built> built =
      build(edges <= budget_.shapeEdges ? morphShapeAt(morph, ratio) : Shape{}, false, decode, missing);
  if (!missing && keptMorphEdges_ + edges <= budget_.keptMorphEdges) {
    kept.byRatio.emplace(ratio, built);
    kept.edges += edges;
    keptMorphEdges_ += edges;
  }
  return built;
}

std::shared_ptr<const ShapeGeometry> RenderCache::geometry(const CharacterRef& ref, uint16_t ratio,
                                                           DecodeAllowance* decode) const {
  auto of = [](const std::shared_ptr<const Built>& b) { return std::shared_ptr<const ShapeGeometry>(b, &b->geometry); };
  std::lock_guard lock(mutex_);
  bool missing = false;  // texts fill with colours only
  switch (ref.kind) {
    case CharacterKind::Shape:
      return shape(ref.index, decode);
    case CharacterKind::Text: {
      auto& b = texts_[ref.index];
      if (!b) b = build(textShape(movie_->texts[ref.index], *movie_, textEdgesLeft()), true, nullptr, missing);
      return of(b);
    }
    case CharacterKind::EditText: {
      auto& b = editTexts_[ref.index];
      if (!b) b = build(editTextShape(movie_->editTexts[ref.index], *movie_, textEdgesLeft()), true, nullptr, missing);
      return of(b);
    }
    case CharacterKind::Morph:
      return of(morphAt(ref.index, ratio, decode));
    default:
      return nullptr;
  }
}

}  // namespace swf
