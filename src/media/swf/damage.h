// What a player's last steps changed on the picture: the bounds of every character, and the footprints of the
// drawn objects compared from one step to the next.
#pragma once

#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "display_list.h"
#include "effects.h"
#include "render.h"

namespace swf {

// The smallest rectangle holding every rectangle added; a rectangle of no size (a hairline drawn as a dot, a
// straight hairline) still counts where it is.
class Extent {
 public:
  void add(const QRectF& r);
  QRectF rect() const { return rect_; }

 private:
  bool any_ = false;
  QRectF rect_;
};

struct Box {
  QRectF rect;          // character space, strokes included
  double pxMargin = 1;  // device pixels around it (hairlines, antialiasing)
};

// What a character's geometry covers: fills, the outlines of scaling strokes, and the paths of hairlines and
// other cosmetic pens with their width in pixels as margin.
Box boundsOf(const ShapeGeometry& g);

// The bounds of the characters of one movie: those of its shapes worked out once, when first needed.
class Bounds {
 public:
  explicit Bounds(const RenderCache& cache, size_t shapeCount);
  // A shape's bounds, nullptr for any other character.
  const Box* shape(const CharacterRef& ref) const;
  // The bounds of one object's character in its own space (morph shapes at the object's ratio).
  Box of(const DisplayObject& o) const;
  // What an object draws, in its own space: its character's bounds, or for a sprite or button those of the
  // children it shows (masks left out); an opaque background fills it.
  QRectF area(const DisplayObject& o, int nesting = 0) const;
  const RenderCache& cache() const { return *cache_; }

 private:
  const RenderCache* cache_;
  mutable std::vector<std::optional<Box>> shapes_;
};

// How one drawn object looks, to tell whether it changed between two frames.
struct Appearance {
  const CharacterRef* ref = nullptr;
  QTransform transform;  // to movie twips
  ColorTransform cxform;
  uint16_t ratio = 0;
  uint64_t maskKey = 0;    // the masks it is drawn through
  uint64_t effectKey = 0;  // the blend modes and filters it is drawn through
  bool isMask = false;
  bool operator==(const Appearance& o) const;
};

struct Footprint {
  Appearance look;
  QRectF bounds;        // movie twips
  double pxMargin = 0;  // device pixels around the bounds (hairlines, antialiasing)
};

// The areas changed since they were last taken, found by comparing the footprints of every drawn object after
// each step with those after the one before.
class Damage {
 public:
  explicit Damage(const Bounds& bounds) : bounds_(&bounds) {}
  // Everything changed (a new start): the footprints are taken afresh.
  void reset(const TimelineState& root);
  // The footprints taken afresh without marking anything (after a seek, which marks everything anyway).
  void retake(const TimelineState& root);
  // Compares what is drawn now with what was drawn after the previous step.
  void track(const TimelineState& root);
  // The changed areas mapped by `map` (movie twips to device), rounded outwards and clipped to `bounds`; all of
  // `bounds` after reset(). Forgets them.
  QRegion take(const QTransform& map, const QRect& bounds, bool all);

 private:
  struct Context;
  using Footprints = std::unordered_map<uint64_t, Footprint>;
  struct Dirty {
    QRectF rect;
    double pxMargin;
  };
  void collect(const TimelineState& root, Footprints& out) const;
  void collectList(const TimelineState& s, const Context& ctx, Footprints& out, int nesting) const;
  void collectObject(const DisplayObject& o, const Context& parent, Footprints& out, int nesting) const;
  void collectBacking(const DisplayObject& o, const Context& ctx, Footprints& out, int nesting) const;
  void markDirty(const Footprint& f);

  const Bounds* bounds_;
  Footprints drawn_, scratch_;
  std::vector<Dirty> dirty_;
  bool allDirty_ = true;
};

}  // namespace swf
