// Painter paths, brushes and pens of a movie's shapes, built once per movie.
#pragma once

#include <QBrush>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QTransform>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "bitmap.h"
#include "model.h"

class QPainter;

namespace swf {

QTransform toQTransform(const Matrix& m);
// From movie twips to `target`: the whole frame shown with its proportions kept, centred. The frame must not be
// empty.
QTransform showAll(const Movie& movie, const QRectF& target);

struct FillGeometry {
  QPainterPath path;
  const FillStyle* style = nullptr;
  QBrush brush;  // with the colours as stored (identity colour transform)
  // Bitmap fills: the texture (for clipped fills with its edge pixels repeated outwards
  // far enough to cover the path) and the map from texture pixels to shape space. A
  // null texture draws nothing.
  QImage texture;
  QTransform textureTransform;
  // The edges this fill shares with an opaque fill drawn after it in the same group, when it is
  // opaque itself: drawn over its anti-aliased edge so that no background shows between the two,
  // inside `seamArea` (this fill and those it shares edges with) only.
  QPainterPath seam, seamArea;
};

struct StrokeGeometry {
  QPainterPath path;
  const LineStyle* style = nullptr;
  QPen pen;
  // The area a scaling pen covers, filled instead of stroked: a fill is rasterised the
  // same whatever the painter's clip, so a repainted area matches a full drawing.
  // Empty for cosmetic pens, whose width does not scale with the path.
  QPainterPath outline;
};

struct GroupGeometry {
  std::vector<FillGeometry> fills;
  std::vector<StrokeGeometry> strokes;
};

struct ShapeGeometry {
  std::vector<GroupGeometry> groups;
  // What filling each of its paths costs, in twips: the rows its elements cross (summed over the elements), which
  // the painter's rasteriser walks one by one, and its width and the edges crossing one of its rows on average.
  // The rasteriser keeps the cells of a row in a list it walks from the left for every crossing, so a row crossed
  // by many edges costs as much again for each of its cells.
  struct PathCost {
    double rows = 0, width = 0, crossings = 0;
  };
  size_t elements = 0;
  std::vector<PathCost> paths;
  // The work of filling it all at `scale` device pixels a twip: elements, plus the rows crossed in device pixels,
  // each with a quarter of the cells of its row walked (a step of that walk costs about a quarter of a row).
  double fillWork(double scale) const;
  // The area the shape covers, for when it masks a clip layer.
  QPainterPath coverage() const;
};

// Closed fill paths of one style group: every edge goes as drawn into its fill1's list
// and reversed into its fill0's list, and each list is chained into closed loops.
// Index i of the result is fill style i+1.
std::vector<QPainterPath> assembleFills(const StyleGroup& group, bool windingRule);
// The edges each fill of a group shares with an opaque fill of a higher index, when it is
// opaque itself; index i for fill style i+1.
std::vector<QPainterPath> assembleSeams(const StyleGroup& group);
// For each fill with a seam, the area of that fill and of the fills across its seam: `fills`
// as assembleFills gives them, every loop with its fill on the right, so that their winding
// sum is their union.
std::vector<QPainterPath> seamAreas(const StyleGroup& group, const std::vector<QPainterPath>& fills);
// Stroke paths of one style group, index i for line style i+1.
std::vector<QPainterPath> assembleStrokes(const StyleGroup& group);

// Decoded bitmap of a character id, nullptr when there is none.
using BitmapLookup = std::function<const QImage*(uint16_t id)>;

// Bitmap fills that are clipped get a texture of their own, its edge pixels repeated outwards; `pixelBytes`, when
// given, is what such textures may take, and is lessened by what they take.
ShapeGeometry buildShapeGeometry(const Shape& shape, const BitmapLookup& bitmaps = {}, qint64* pixelBytes = nullptr);
// Gives the bitmap fills of `g` that have no texture yet the one of their bitmap, where `bitmaps` now has it.
void addTextures(ShapeGeometry& g, const BitmapLookup& bitmaps, qint64* pixelBytes = nullptr);
// Gradients and solid colours; bitmap fills need their texture (see drawFill).
QBrush makeBrush(const FillStyle& fill, const ColorTransform& cx);
QPen makePen(const LineStyle& line, const ColorTransform& cx);
// Strokes one line of a shape under the painter's transform and a colour transform: never
// thinner than `minWidth` device pixels (Flash's hairline rule: 1); in the normal scale mode
// stretched with its shape, in the horizontal or vertical one as wide everywhere as that
// axis's scale makes it.
void drawStroke(QPainter& p, const StrokeGeometry& stroke, const ColorTransform& cx, double minWidth = 0);
// Whether bitmap fills are drawn smoothed.
enum class Smoothing { AsFillAsks, Never, Always };
// Fills one path of a shape under a colour transform.
void drawFill(QPainter& p, const FillGeometry& fill, const ColorTransform& cx,
              Smoothing smoothing = Smoothing::AsFillAsks);

// The colour of a gradient at each of the 256 ratio positions, as Flash looks it up:
// stops in file order, a repeated ratio makes a hard step, before the first stop and
// after the last their colours continue. Empty when there are no stops.
std::vector<Rgba> gradientRamp(const FillStyle& fill, const ColorTransform& cx);

// A morph shape at `ratio` (0 = start, 65535 = end): edges, fills and lines interpolated.
Shape morphShapeAt(const MorphShape& morph, uint16_t ratio);

// What a movie may cost as drawn, whatever its file holds. Past a budget the movie draws what it can: a bitmap
// beyond the pixel budget draws nothing, nor does a morph shape or text beyond the edge budget.
struct RenderBudget {
  // Decoded bitmaps and the textures made of them, all together, each bitmap counted at the size it declares
  // before it is decoded (one that fails to decode has cost its time all the same). 128 MiB is over a hundred
  // pictures as large as a 640 x 480 movie; decoding that much takes about a second.
  qint64 pixelBytes = qint64{128} * 1024 * 1024;
  // Bitmaps one drawing that must end in time decodes (see DecodeAllowance), as pixel bytes they declare: 16 MiB
  // take about a tenth of a second; the rest wait for the next drawings. A frame of a real movie needs far less
  // (a 640 x 480 picture is 1.2 MiB), and is drawn whole at once.
  qint64 decodedBytesPerDrawing = qint64{16} * 1024 * 1024;
  // Of large lossless bitmaps, what one such drawing inflates at most (about 0.05 s): a 32 MiB one comes over
  // eight drawings, its zlib stream kept between them.
  qint64 inflatedBytesPerDrawing = qint64{4} * 1024 * 1024;
  // Edges of one shape, morph shape at a ratio, or text's glyphs together.
  size_t shapeEdges = 500'000;
  // Edges of all the shapes and texts built, together (morph shapes are built again as their ratio changes).
  size_t builtEdges = 3'000'000;
  // Edges of the morph shapes kept at their ratios, all together.
  size_t keptMorphEdges = 2'000'000;
  // What filling the shapes of one drawing may cost (see ShapeGeometry::fillWork): about a quarter of a second
  // at most. Past it nothing more is filled, so that one object too dense to fill in time is left out whole.
  double fillWork = 20e6;
  // Display objects alive in one player at once, inside sprites too, and the sprite and button instances among
  // them. A sprite of thousands of objects placed thousands of times would otherwise hold millions; 100,000
  // objects take a few tens of megabytes and a step over them all a few milliseconds.
  int displayObjects = 100'000;
  int spriteInstances = 20'000;
};

// What one drawing may decode of the bitmaps it meets: a drawing that must end in time leaves the bitmaps past its
// allowance to the drawings after it, so that a movie of many large bitmaps shows them over a few drawings
// instead of holding up one.
struct DecodeAllowance {
  qint64 bytes = 0;         // pixel bytes (as declared) still to be decoded in this drawing
  bool decodedAny = false;  // the first bitmap of a drawing is decoded whatever its size, so that each goes on
  bool deferred = false;    // a bitmap was left for a later drawing: this one is not whole
  // Of 32-bit lossless bitmaps, the bytes still to be inflated in this drawing, a slice of one at a time (see
  // LosslessInflate); none: each inflated whole.
  std::optional<qint64> inflateBytes;
  static DecodeAllowance unbounded() { return {std::numeric_limits<qint64>::max(), false, false, std::nullopt}; }
};

// The geometry of a movie's characters, each built when first met and kept with the movie; bitmaps are decoded
// when a drawing first needs them, within its DecodeAllowance. Without an allowance (bounds, hit tests) no bitmap
// is decoded: its fills have their paths but no texture yet. Safe to use from several threads.
class RenderCache {
 public:
  explicit RenderCache(const Movie& movie, const RenderBudget& budget = {});
  std::shared_ptr<const ShapeGeometry> shape(uint32_t index, DecodeAllowance* decode = nullptr) const;
  // The geometry of a character drawn as a shape: shapes, morph shapes at `ratio`, static
  // and edit texts; nullptr for anything else.
  std::shared_ptr<const ShapeGeometry> geometry(const CharacterRef& ref, uint16_t ratio = 0,
                                                DecodeAllowance* decode = nullptr) const;
  // The bitmap decoded (within the movie's pixel budget only); nullptr when it draws nothing.
  const QImage* bitmap(uint16_t id) const;
  const RenderBudget& budget() const { return budget_; }

 private:
  struct Built {
    Shape shape;
    ShapeGeometry geometry;
  };
  std::shared_ptr<const Built> build(Shape shape, bool keptForGood, DecodeAllowance* decode, bool& missing) const;
  bool affordable(const Shape& shape, bool keptForGood) const;
  size_t textEdgesLeft() const;
  const QImage* bitmapLocked(uint16_t id) const;
  const QImage* inflateWithin(uint32_t index, DecodeAllowance& decode, bool& missing) const;
  bool inflateSome(uint32_t index, qint64 bytes, qint64* used = nullptr) const;
  BitmapLookup lookupWithin(DecodeAllowance* decode, bool& missing) const;
  qint64 declaredBytes(uint32_t index) const;
  std::shared_ptr<const Built> morphAt(uint32_t index, uint16_t ratio, DecodeAllowance* decode) const;

  const Movie* movie_;
  const RenderBudget budget_;
  mutable std::recursive_mutex mutex_;
  mutable qint64 pixelBytesLeft_;
  mutable size_t edgesLeft_;
  mutable std::vector<std::unique_ptr<QImage>> bitmaps_;  // null until decoded
  mutable std::vector<qint64> declared_;                  // pixel bytes each bitmap declares, -1 until read
  mutable std::map<uint32_t, std::unique_ptr<LosslessInflate>> inflating_;  // bitmaps part inflated
  mutable std::vector<std::shared_ptr<const ShapeGeometry>> shapes_;
  mutable std::vector<bool> shapeLacksBitmaps_;  // built while some of its bitmaps were not decoded yet
  mutable std::vector<std::shared_ptr<const Built>> texts_, editTexts_;
  struct KeptMorphs {
    std::map<uint16_t, std::shared_ptr<const Built>> byRatio;
    size_t edges = 0;
  };
  mutable std::vector<KeptMorphs> morphs_;  // per morph shape
  mutable size_t keptMorphEdges_ = 0;       // of all of them
};

}  // namespace swf
