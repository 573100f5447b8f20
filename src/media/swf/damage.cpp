/*
 * Works out which parts of the picture need repainting after a step. track() walks the display
 * list into a map of footprints by uid, compares each look with the one in `drawn_`, and marks the
 * old and new bounds where they differ; take() then turns the marks into a device region and
 * forgets them. Transforms, colours, masks and effects are handed down the walk in a Context, so a
 * change on a sprite shows in the look of what it holds. reset() or retake() sets the footprints
 * that the next track() compares against.
 */
#include "damage.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace swf {

namespace {

// The result depends on the order of mixing. For a given `key`, two different values of `v` can't
// collide, since xor, multiplying by an odd number and adding are all reversible in 64 bits.
uint64_t mixKey(uint64_t key, uint64_t v) { return (key ^ v) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull; }

uint64_t colorKey(Rgba c) { return uint64_t(c.r) << 24 | uint64_t(c.g) << 16 | uint64_t(c.b) << 8 | c.a; }

uint64_t effectsKey(const Placement& at) {
  uint64_t k = static_cast<uint64_t>(at.blend);
  for (const Filter& f : at.filters) {
    k = mixKey(k, static_cast<uint64_t>(f.kind));
    for (double v : {f.blurX, f.blurY, f.angle, f.distance, f.strength}) k = mixKey(k, std::bit_cast<uint64_t>(v));
    k = mixKey(k, colorKey(f.color));
    k = mixKey(k, colorKey(f.highlight));
    // The flags take bits 0 to 2, `passes` starts at bit 3 and `compositeSource` is bit 12, so the
    // fields stay apart while `passes` is below 512.
    k = mixKey(k, uint64_t(f.inner) | uint64_t(f.knockout) << 1 | uint64_t(f.onTop) << 2 | uint64_t(f.passes) << 3 |
                      uint64_t(f.compositeSource) << 12);
    for (float v : f.matrix) k = mixKey(k, std::bit_cast<uint32_t>(v));
    k = mixKey(k, uint64_t(f.columns) << 32 | uint64_t(f.rows) << 16 | uint64_t(f.clamp) << 1 | f.preserveAlpha);
    // Without the factor 3, any equal divisor and bias would cancel out to 0, and swapping the two
    // would go unnoticed.
    k = mixKey(k, std::bit_cast<uint64_t>(f.divisor) ^ std::bit_cast<uint64_t>(f.bias) * 3);
    for (const GradientStop& g : f.stops) k = mixKey(k, uint64_t(g.ratio) << 32 | colorKey(g.color));
  }
  return k;
}

}  // namespace

void Extent::add(const QRectF& r) {
  // The first rectangle is taken as it is; joining it to the empty `rect_` would pull the origin
  // into the result.
  if (!any_) {
    rect_ = r;
    any_ = true;
    return;
  }
  // QRectF::united() would ignore a rectangle with neither width nor height. Here a dot at (10,
  // 10) added to a 5 by 5 square at the origin gives a 10 by 10 square.
  rect_ = QRectF(QPointF(std::min(rect_.left(), r.left()), std::min(rect_.top(), r.top())),
                 QPointF(std::max(rect_.right(), r.right()), std::max(rect_.bottom(), r.bottom())));
}

Box boundsOf(const ShapeGeometry& g) {
  Box b;
  Extent e;
  for (const GroupGeometry& group : g.groups) {
    for (const FillGeometry& f : group.fills)
      if (!f.path.isEmpty()) e.add(f.path.controlPointRect());
    for (const StrokeGeometry& st : group.strokes) {
      if (st.pen.isCosmetic()) {
        if (!st.path.isEmpty()) e.add(st.path.controlPointRect());
        // A cosmetic pen keeps its pixel width at any scale, so it can't be part of the rectangle.
        // Half the width lies on each side of the path, plus one pixel: a width of 3 gives 2.5.
        b.pxMargin = std::max(b.pxMargin, st.pen.widthF() / 2 + 1);
      } else if (!st.outline.isEmpty()) {
        e.add(st.outline.controlPointRect());
      }
    }
  }
  b.rect = e.rect();
  return b;
}

Bounds::Bounds(const RenderCache& cache, size_t shapeCount) : cache_(&cache), shapes_(shapeCount) {}

const Box* Bounds::shape(const CharacterRef& ref) const {
  if (ref.kind != CharacterKind::Shape || ref.index >= shapes_.size()) return nullptr;
  std::optional<Box>& box = shapes_[ref.index];
  // The vector is never resized after construction, so the pointer returned stays good as long as
  // this Bounds.
  if (!box) box = boundsOf(*cache_->shape(ref.index));
  return &*box;
}

Box Bounds::of(const DisplayObject& o) const {
  if (const Box* b = shape(*o.ref)) return *b;
  if (auto g = cache_->geometry(*o.ref, o.at.ratio)) return boundsOf(*g);
  return {};
}

QRectF Bounds::area(const DisplayObject& o, int nesting) const {
  if (!o.ref || nesting > kMaxNesting) return {};
  if (!o.isContainer()) return of(o).rect;
  Extent e;
  if (o.sprite)
    for (const auto& [depth, child] : o.sprite->list) {
      if (!child.ref || !child.at.visible || child.at.clipDepth) continue;
      const QRectF r = area(child, nesting + 1);
      // A child that draws nothing has a null rectangle, and adding it would stretch the area to
      // wherever its matrix puts it.
      if (!r.isNull()) e.add(toQTransform(child.at.matrix).mapRect(r));
    }
  return e.rect();
}

bool Appearance::operator==(const Appearance& o) const {
  const QTransform &a = transform, &b = o.transform;  // exact, not QTransform's fuzzy comparison
  return ref == o.ref && a.m11() == b.m11() && a.m12() == b.m12() && a.m21() == b.m21() && a.m22() == b.m22() &&
         a.dx() == b.dx() && a.dy() == b.dy() && cxform == o.cxform && ratio == o.ratio && maskKey == o.maskKey &&
         effectKey == o.effectKey && isMask == o.isMask;
}

// ---------------------------------------------------------------- footprints

struct Damage::Context {
  QTransform transform;
  ColorTransform cxform;
  uint64_t maskKey = 0;
  uint64_t effectKey = 0;
  double reach = 0;  // twips that filters above add around what is drawn
  bool isMask = false;
};

void Damage::collect(const TimelineState& root, Footprints& out) const {
  out.clear();
  collectList(root, Context{}, out, 0);
}

void Damage::collectList(const TimelineState& s, const Context& ctx, Footprints& out, int nesting) const {
  struct Clip {
    uint16_t until;
    uint64_t key;
  };
  std::vector<Clip> clips;
  for (const auto& [depth, o] : s.list) {
    // A mask reaches up to and including its clip depth: one with clip depth 5 still covers depth
    // 5 and is dropped at 6.
    std::erase_if(clips, [d = depth](const Clip& c) { return c.until < d; });
    if (o.at.clipDepth > depth) {
      Context mask = ctx;
      mask.isMask = true;
      collectObject(o, mask, out, nesting);
      // The key says which masks apply, not how they look. A mask that moves or changes shape is
      // caught by its own footprint, collected just above.
      clips.push_back({o.at.clipDepth, mixKey(clips.empty() ? ctx.maskKey : clips.back().key, o.uid)});
      continue;
    }
    if (o.at.clipDepth) continue;
    Context here = ctx;
    if (!clips.empty()) here.maskKey = clips.back().key;
    // Mixing in the masks still open tells when one has ended. With A at depth 1 until 4 and B at
    // depth 2 until 10, B's key contains A's even at depth 5, so without this loop extending A to
    // 6 would leave the key there unchanged.
    for (const Clip& c : clips) here.maskKey = mixKey(here.maskKey, c.key);
    collectObject(o, here, out, nesting);
  }
}

void Damage::collectObject(const DisplayObject& o, const Context& parent, Footprints& out, int nesting) const {
  if (!o.ref || nesting > kMaxNesting || !o.at.visible) return;
  Context ctx = parent;
  ctx.transform = toQTransform(o.at.matrix) * parent.transform;
  ctx.cxform = o.at.cxform.then(parent.cxform);
  if (o.composited()) {
    // What lies below inherits this key, so changing a filter on a sprite marks all the drawn
    // objects inside it.
    ctx.effectKey = mixKey(ctx.effectKey, effectsKey(o.at) ^ o.uid);
    double reach = 0;
    for (const Filter& f : o.at.filters) reach += filterReach(f);
    // A pixel is 20 twips, and the reaches of filters add up: 3 and 5 pixels make 160 twips, on
    // top of those from parents.
    ctx.reach += reach * 20;
  }
  if (o.at.opaqueBackground && !ctx.isMask) collectBacking(o, ctx, out, nesting);
  if (o.ref->kind != CharacterKind::Shape) {
    if (o.sprite) collectList(*o.sprite, ctx, out, nesting + 1);
    if (o.isContainer()) return;
  }
  const Box box = bounds_->of(o);
  Footprint& f = out[o.uid];
  // A mask gives only its shape, so its colour transform is left out and changing it marks
  // nothing.
  f.look = {o.ref,         ctx.transform, ctx.isMask ? ColorTransform{} : ctx.cxform, o.at.ratio, ctx.maskKey,
            ctx.effectKey, ctx.isMask};
  f.bounds = ctx.transform.mapRect(box.rect).adjusted(-ctx.reach, -ctx.reach, ctx.reach, ctx.reach);
  f.pxMargin = box.pxMargin;
}

// An opaque background is a footprint of its own: its area follows what the object shows (a sprite's children
// moving), so its look is the map of the unit square onto that area, and its colour is among the effects.
void Damage::collectBacking(const DisplayObject& o, const Context& ctx, Footprints& out, int nesting) const {
  const QRectF area = bounds_->area(o, nesting);
  const uint64_t backingBit = uint64_t{1} << 63;  // uids count up from 1 and never reach it
  Footprint& f = out[o.uid | backingBit];
  // For a 200 by 100 area at (10, 20) this sends (0, 0) to (10, 20) and (1, 1) to (210, 120), so a
  // change in either size or place alters the look.
  const QTransform unitToArea(area.width(), 0, 0, area.height(), area.x(), area.y());
  f.look = {o.ref,       unitToArea * ctx.transform,
            ctx.cxform,  0,
            ctx.maskKey, mixKey(ctx.effectKey, colorKey(*o.at.opaqueBackground)),
            false};
  f.bounds = ctx.transform.mapRect(area).adjusted(-ctx.reach, -ctx.reach, ctx.reach, ctx.reach);
  f.pxMargin = 1;
}

// ---------------------------------------------------------------- changes

void Damage::reset(const TimelineState& root) {
  allDirty_ = true;
  dirty_.clear();
  collect(root, drawn_);
}

void Damage::retake(const TimelineState& root) { collect(root, drawn_); }

void Damage::markDirty(const Footprint& f) {
  dirty_.push_back({f.bounds, f.pxMargin});
  // Many small areas cost more to clip than one larger one.
  constexpr size_t kMaxDirty = 64;
  // The 65th area folds all of them into one with the largest margin, and collecting goes on from
  // there.
  if (dirty_.size() > kMaxDirty) {
    Extent all;
    double margin = 0;
    for (const Dirty& d : dirty_) {
      all.add(d.rect);
      margin = std::max(margin, d.pxMargin);
    }
    dirty_ = {{all.rect(), margin}};
  }
}

void Damage::track(const TimelineState& root) {
  collect(root, scratch_);
  if (!allDirty_) {
    for (const auto& [uid, now] : scratch_) {
      auto before = drawn_.find(uid);
      if (before == drawn_.end()) {
        markDirty(now);
      } else if (!(before->second.look == now.look)) {
        // Both places need painting: the old one to uncover what was behind the object, the new
        // one to show it.
        markDirty(before->second);
        markDirty(now);
      }
    }
    for (const auto& [uid, before] : drawn_)
      if (!scratch_.count(uid)) markDirty(before);
  }
  // Swapped even when everything is dirty and the comparison was skipped, so that the next step
  // compares with this one.
  std::swap(drawn_, scratch_);
}

QRegion Damage::take(const QTransform& map, const QRect& bounds, bool all) {
  QRegion region;
  if (allDirty_ || all) {
    region = bounds;
  } else {
    for (const Dirty& dirt : dirty_) {
      const double m = dirt.pxMargin;
      // The margin is in device pixels and so is added after mapping. A span from 10.3 to 20.2
      // with margin 1 grows to 9.3 to 21.2 and is rounded out to 9 to 22; a straight hairline gets
      // a width this way too.
      const QRect r = map.mapRect(dirt.rect).adjusted(-m, -m, m, m).toAlignedRect() & bounds;
      if (!r.isEmpty()) region += r;
    }
  }
  allDirty_ = false;
  dirty_.clear();
  return region;
}

}  // namespace swf
