#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPathStroker>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <unordered_map>

#include "reader.h"
#include "render.h"
#include "swf.h"

namespace swf {

// ---------------------------------------------------------------- loading

std::shared_ptr<const Movie> parseMovie(QByteArrayView bytes, QString* error) {
  auto movie = std::make_shared<Movie>();
  if (!readMovie(bytes, *movie, error)) return nullptr;
  movie->renderCache = std::make_shared<const RenderCache>(*movie);
  return movie;
}

namespace {

struct CachedMovie {
  qint64 size = -1;
  qint64 mtimeMs = 0;
  std::shared_ptr<const Movie> movie;
};

std::mutex cacheMutex;
std::unordered_map<QString, CachedMovie> movieCache;
constexpr size_t kMaxCachedMovies = 64;

}  // namespace

std::shared_ptr<const Movie> loadMovieFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return nullptr;
  const QString key = info.absoluteFilePath();
  const qint64 size = info.size();
  const qint64 mtime = info.lastModified().toMSecsSinceEpoch();
  {
    std::lock_guard lock(cacheMutex);
    auto it = movieCache.find(key);
    if (it != movieCache.end() && it->second.size == size && it->second.mtimeMs == mtime) return it->second.movie;
  }
  QFile file(key);
  if (size > ReaderLimits{}.maxFileBytes || !file.open(QIODevice::ReadOnly)) return nullptr;
  auto movie = parseMovie(file.readAll());
  if (!movie) return nullptr;
  std::lock_guard lock(cacheMutex);
  if (movieCache.size() >= kMaxCachedMovies) movieCache.clear();
  movieCache[key] = {size, mtime, movie};
  return movie;
}

void clearMovieCache() {
  std::lock_guard lock(cacheMutex);
  movieCache.clear();
}

// ---------------------------------------------------------------- playing

namespace {

// Guards against sprites that place themselves, directly or through others.
constexpr int kMaxNesting = 24;
constexpr int kMaxInstances = 20000;

struct TimelineState;

struct DisplayObject {
  uint64_t uid = 0;  // names this object while it stays on its depth, for change tracking
  uint16_t character = 0;
  const CharacterRef* ref = nullptr;  // nullptr: unknown id, nothing drawn
  Matrix matrix;
  ColorTransform cxform;
  uint16_t clipDepth = 0;
  uint16_t ratio = 0;
  std::unique_ptr<TimelineState> sprite;
};

// How one drawn object looks, to tell whether it changed between two frames.
struct Appearance {
  const CharacterRef* ref = nullptr;
  QTransform transform;  // to movie twips
  ColorTransform cxform;
  uint16_t ratio = 0;
  uint64_t maskKey = 0;  // the masks it is drawn through
  bool isMask = false;
  bool operator==(const Appearance& o) const {
    const QTransform &a = transform, &b = o.transform;  // exact, not QTransform's fuzzy comparison
    return ref == o.ref && a.m11() == b.m11() && a.m12() == b.m12() && a.m21() == b.m21() && a.m22() == b.m22() &&
           a.dx() == b.dx() && a.dy() == b.dy() && cxform == o.cxform && ratio == o.ratio && maskKey == o.maskKey &&
           isMask == o.isMask;
  }
};

struct Footprint {
  Appearance look;
  QRectF bounds;        // movie twips
  double pxMargin = 0;  // device pixels around the bounds (hairlines, antialiasing)
};

struct Box {
  QRectF rect;  // character space, strokes included
  double pxMargin = 1;
};

struct TimelineState {
  const Timeline* timeline = nullptr;
  int frame = 0;
  std::map<uint16_t, DisplayObject> list;
};

}  // namespace

struct Player::Impl {
  std::shared_ptr<const Movie> movie;
  std::shared_ptr<const RenderCache> cache;
  TimelineState root;
  int instances = 0;
  uint64_t nextUid = 1;
  bool animates = false;
  std::vector<Box> shapeBoxes;
  // Change tracking: what each drawn object looked like after the last advance, and the
  // areas changed since the last takeChanged().
  std::unordered_map<uint64_t, Footprint> drawn, scratchDrawn;
  struct Dirty {
    QRectF rect;
    double pxMargin;
  };
  std::vector<Dirty> dirty;
  bool allDirty = true;
  int64_t period = 0;  // frames after which the whole state repeats (after the first loop), 0 if unknown

  void start() {
    root = TimelineState{};
    instances = 0;
    if (!movie) return;
    root.timeline = &movie->timeline;
    root.frame = 0;
    apply(root, movie->timeline.frames[0], 0);
    allDirty = true;
    dirty.clear();
    drawn.clear();
    collect(drawn);
  }

  std::unique_ptr<TimelineState> instantiate(const CharacterRef* ref, int nesting) {
    if (!ref || ref->kind != CharacterKind::Sprite) return nullptr;
    if (nesting >= kMaxNesting || instances >= kMaxInstances) return nullptr;
    ++instances;
    auto s = std::make_unique<TimelineState>();
    s->timeline = &movie->sprites[ref->index].timeline;
    apply(*s, s->timeline->frames[0], nesting + 1);
    return s;
  }

  void place(TimelineState& s, const PlaceCommand& c, int nesting) {
    auto it = s.list.find(c.depth);
    if (c.move && !c.character) {  // modify what is there
      if (it == s.list.end()) return;
      DisplayObject& o = it->second;
      if (c.matrix) o.matrix = *c.matrix;
      if (c.cxform) o.cxform = *c.cxform;
      if (c.ratio) o.ratio = *c.ratio;
      if (c.clipDepth) o.clipDepth = *c.clipDepth;
      return;
    }
    if (!c.character) return;
    if (c.move && it != s.list.end()) {  // replace the character, keep the rest unless given
      DisplayObject& o = it->second;
      if (o.character != *c.character) {
        o.uid = nextUid++;
        o.character = *c.character;
        o.ref = movie->find(o.character);
        o.sprite = instantiate(o.ref, nesting);
      }
      if (c.matrix) o.matrix = *c.matrix;
      if (c.cxform) o.cxform = *c.cxform;
      if (c.ratio) o.ratio = *c.ratio;
      if (c.clipDepth) o.clipDepth = *c.clipDepth;
      return;
    }
    DisplayObject o;
    o.uid = nextUid++;
    o.character = *c.character;
    o.ref = movie->find(o.character);
    o.matrix = c.matrix.value_or(Matrix{});
    o.cxform = c.cxform.value_or(ColorTransform{});
    o.clipDepth = c.clipDepth.value_or(0);
    o.ratio = c.ratio.value_or(0);
    o.sprite = instantiate(o.ref, nesting);
    s.list[c.depth] = std::move(o);
  }

  void apply(TimelineState& s, const Frame& f, int nesting) {
    for (const Command& cmd : f.commands) {
      if (const auto* p = std::get_if<PlaceCommand>(&cmd))
        place(s, *p, nesting);
      else
        s.list.erase(std::get<RemoveCommand>(cmd).depth);
    }
  }

  // Back to the first frame: the display list becomes what the first frame builds, but an
  // object still at its depth with the same character keeps its state (a sprite keeps its
  // playhead).
  void loopBack(TimelineState& s, int nesting) {
    std::map<uint16_t, PlaceCommand> wanted;
    for (const Command& cmd : s.timeline->frames[0].commands) {
      if (const auto* p = std::get_if<PlaceCommand>(&cmd)) {
        auto it = wanted.find(p->depth);
        if (p->move && !p->character) {
          if (it == wanted.end()) continue;
          if (p->matrix) it->second.matrix = p->matrix;
          if (p->cxform) it->second.cxform = p->cxform;
          if (p->ratio) it->second.ratio = p->ratio;
          if (p->clipDepth) it->second.clipDepth = p->clipDepth;
        } else if (p->character) {
          PlaceCommand merged = *p;
          if (p->move && it != wanted.end()) {
            if (!merged.matrix) merged.matrix = it->second.matrix;
            if (!merged.cxform) merged.cxform = it->second.cxform;
            if (!merged.ratio) merged.ratio = it->second.ratio;
            if (!merged.clipDepth) merged.clipDepth = it->second.clipDepth;
          }
          merged.move = false;
          wanted[p->depth] = merged;
        }
      } else {
        wanted.erase(std::get<RemoveCommand>(cmd).depth);
      }
    }
    std::map<uint16_t, DisplayObject> next;
    for (auto& [depth, c] : wanted) {
      auto old = s.list.find(depth);
      if (old != s.list.end() && old->second.character == *c.character) {
        DisplayObject o = std::move(old->second);
        o.matrix = c.matrix.value_or(Matrix{});
        o.cxform = c.cxform.value_or(ColorTransform{});
        o.ratio = c.ratio.value_or(0);
        o.clipDepth = c.clipDepth.value_or(0);
        next[depth] = std::move(o);
      } else {
        TimelineState scratch;
        place(scratch, c, nesting);
        next[depth] = std::move(scratch.list[depth]);
      }
    }
    s.list = std::move(next);
    s.frame = 0;
  }

  void tick(TimelineState& s, int nesting) {
    for (auto& [depth, o] : s.list)
      if (o.sprite) tick(*o.sprite, nesting + 1);
    const int count = static_cast<int>(s.timeline->frames.size());
    if (count <= 1) return;
    if (s.frame + 1 >= count) {
      loopBack(s, nesting);
    } else {
      ++s.frame;
      apply(s, s.timeline->frames[s.frame], nesting);
    }
  }

  // ---- what the movie does over time

  bool timelineChanges(const Timeline& t, std::set<const Timeline*>& visiting) const {
    if (!visiting.insert(&t).second) return false;
    for (size_t i = 0; i < t.frames.size(); ++i) {
      for (const Command& cmd : t.frames[i].commands) {
        if (i > 0) return true;
        const auto* p = std::get_if<PlaceCommand>(&cmd);
        if (!p || !p->character) continue;
        const CharacterRef* ref = movie->find(*p->character);
        if (ref && ref->kind == CharacterKind::Sprite && timelineChanges(movie->sprites[ref->index].timeline, visiting))
          return true;
      }
    }
    return false;
  }

  void computePeriod() {
    // The state repeats, after the first pass of the main timeline, with the least common
    // multiple of all timeline lengths; a seek far ahead need not play every frame.
    constexpr int64_t kMaxPeriod = 1 << 20;
    int64_t p = static_cast<int64_t>(movie->timeline.frames.size());
    for (const Sprite& sp : movie->sprites) {
      p = std::lcm(p, static_cast<int64_t>(sp.timeline.frames.size()));
      if (p > kMaxPeriod) {
        period = 0;
        return;
      }
    }
    period = p;
  }

  // ---- what changed

  void computeBoxes() {
    shapeBoxes.resize(movie->shapes.size());
    for (size_t i = 0; i < movie->shapes.size(); ++i) {
      Box& b = shapeBoxes[i];
      QRectF r;
      for (const GroupGeometry& g : cache->shape(static_cast<uint32_t>(i)).groups) {
        for (const FillGeometry& f : g.fills) r |= f.path.controlPointRect();
        for (const StrokeGeometry& st : g.strokes) {
          const QRectF pr = st.path.controlPointRect();
          if (st.pen.isCosmetic()) {
            r |= pr.isEmpty() ? QRectF(pr.topLeft(), QSizeF(1, 1)) : pr;
            b.pxMargin = std::max(b.pxMargin, st.pen.widthF() / 2 + 1);
            continue;
          }
          // Miter joins reach out up to the miter limit, square caps by half a diagonal.
          const double reach =
              st.pen.widthF() / 2 * (st.pen.joinStyle() == Qt::MiterJoin ? std::max(st.pen.miterLimit(), 1.5) : 1.5);
          r |= pr.adjusted(-reach, -reach, reach, reach);
        }
      }
      b.rect = r;
    }
  }

  // The bounds of one character in its own space; an unknown kind counts as everywhere.
  Box characterBox(const DisplayObject& o) const {
    if (o.ref->kind == CharacterKind::Shape && o.ref->index < shapeBoxes.size()) return shapeBoxes[o.ref->index];
    return {QRectF(-1e9, -1e9, 2e9, 2e9), 1};
  }

  static uint64_t mixKey(uint64_t key, uint64_t uid) { return (key ^ uid) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull; }

  void collectList(const TimelineState& s, const QTransform& t, const ColorTransform& cx, uint64_t maskKey, bool isMask,
                   std::unordered_map<uint64_t, Footprint>& out, int nesting) const {
    struct Clip {
      uint16_t until;
      uint64_t key;
    };
    std::vector<Clip> clips;
    for (const auto& [depth, o] : s.list) {
      while (!clips.empty() && clips.back().until < depth) clips.pop_back();
      if (o.clipDepth > depth) {
        collectObject(o, t, cx, maskKey, true, out, nesting);
        clips.push_back({o.clipDepth, mixKey(clips.empty() ? maskKey : clips.back().key, o.uid)});
        continue;
      }
      if (o.clipDepth) continue;
      collectObject(o, t, cx, clips.empty() ? maskKey : clips.back().key, isMask, out, nesting);
    }
  }

  void collectObject(const DisplayObject& o, const QTransform& parent, const ColorTransform& parentCx, uint64_t maskKey,
                     bool isMask, std::unordered_map<uint64_t, Footprint>& out, int nesting) const {
    if (!o.ref || nesting > kMaxNesting) return;
    const QTransform t = toQTransform(o.matrix) * parent;
    const ColorTransform cx = o.cxform.then(parentCx);
    if (o.ref->kind == CharacterKind::Sprite) {
      if (o.sprite) collectList(*o.sprite, t, cx, maskKey, isMask, out, nesting + 1);
      return;
    }
    const Box box = characterBox(o);
    Footprint& f = out[o.uid];
    f.look = {o.ref, t, isMask ? ColorTransform{} : cx, o.ratio, maskKey, isMask};
    f.bounds = t.mapRect(box.rect);
    f.pxMargin = box.pxMargin;
  }

  void collect(std::unordered_map<uint64_t, Footprint>& out) const {
    out.clear();
    collectList(root, QTransform(), ColorTransform{}, 0, false, out, 0);
  }

  void markDirty(const Footprint& f) {
    dirty.push_back({f.bounds, f.pxMargin});
    // Many small areas cost more to clip than one larger one.
    constexpr size_t kMaxDirty = 64;
    if (dirty.size() > kMaxDirty) {
      QRectF all;
      double margin = 0;
      for (const Dirty& d : dirty) {
        all |= d.rect;
        margin = std::max(margin, d.pxMargin);
      }
      dirty = {{all, margin}};
    }
  }

  // Compares what is drawn now with what was drawn after the previous step.
  void trackChanges() {
    collect(scratchDrawn);
    if (!allDirty) {
      for (const auto& [uid, now] : scratchDrawn) {
        auto before = drawn.find(uid);
        if (before == drawn.end()) {
          markDirty(now);
        } else if (!(before->second.look == now.look)) {
          markDirty(before->second);
          markDirty(now);
        }
      }
      for (const auto& [uid, before] : drawn)
        if (!scratchDrawn.count(uid)) markDirty(before);
    }
    std::swap(drawn, scratchDrawn);
  }

  QTransform showAll(const QRectF& target) const {
    const Movie& m = *movie;
    const double w = m.frameSize.width(), h = m.frameSize.height();
    const double scale = std::min(target.width() / w, target.height() / h);
    const double ox = target.x() + (target.width() - w * scale) / 2 - m.frameSize.xmin * scale;
    const double oy = target.y() + (target.height() - h * scale) / 2 - m.frameSize.ymin * scale;
    return QTransform(scale, 0, 0, scale, ox, oy);
  }

  // ---- drawing

  mutable QRectF deviceClip;  // the painter's clip while paint() runs, device coordinates
  void paintClipped(QPainter& p, const QRectF& target) const;

  void drawShape(QPainter& p, const ShapeGeometry& g, const ColorTransform& cx) const {
    const bool plain = cx.isIdentity();
    for (const GroupGeometry& group : g.groups) {
      for (const FillGeometry& f : group.fills) drawFill(p, f, cx);
      for (const StrokeGeometry& s : group.strokes) {
        const QPen pen = plain ? s.pen : makePen(*s.style, cx);
        if (!s.pen.isCosmetic()) {
          p.fillPath(s.outline, pen.brush());
        } else {
          // Outlined in device space, where the pen's width is given.
          const QTransform t = p.transform();
          QPainterPathStroker stroker(pen);
          QPainterPath outline = stroker.createStroke(t.map(s.path));
          outline.setFillRule(Qt::WindingFill);
          QBrush brush = pen.brush();
          brush.setTransform(brush.transform() * t);
          p.resetTransform();
          p.fillPath(outline, brush);
          p.setTransform(t);
        }
      }
    }
  }

  void maskPath(const DisplayObject& o, const QTransform& t, QPainterPath& out, int nesting) const {
    if (!o.ref || nesting > kMaxNesting) return;
    const QTransform here = toQTransform(o.matrix) * t;
    if (auto g = cache->geometry(*o.ref, o.ratio)) {
      out.addPath(here.map(g->coverage()));
    } else if (o.sprite) {
      for (const auto& [depth, child] : o.sprite->list) maskPath(child, here, out, nesting + 1);
    }
  }

  void drawList(QPainter& p, const TimelineState& s, const QTransform& t, const ColorTransform& cx, int nesting) const {
    struct Clip {
      uint16_t until;
      QPainterPath area;  // device coordinates
    };
    std::vector<Clip> clips;
    for (const auto& [depth, o] : s.list) {
      while (!clips.empty() && clips.back().until < depth) clips.pop_back();
      if (o.clipDepth > depth) {
        Clip c{o.clipDepth, {}};
        c.area.setFillRule(Qt::WindingFill);
        maskPath(o, t, c.area, nesting);
        clips.push_back(std::move(c));
        continue;
      }
      if (o.clipDepth) continue;  // a mask that masks nothing
      if (clips.empty()) {
        drawObject(p, o, t, cx, nesting);
      } else {
        p.save();
        p.setTransform(QTransform());
        for (const Clip& c : clips) p.setClipPath(c.area, Qt::IntersectClip);
        drawObject(p, o, t, cx, nesting);
        p.restore();
      }
    }
  }

  void drawObject(QPainter& p, const DisplayObject& o, const QTransform& parent, const ColorTransform& parentCx,
                  int nesting) const {
    if (!o.ref || nesting > kMaxNesting) return;
    const QTransform t = toQTransform(o.matrix) * parent;
    const ColorTransform cx = o.cxform.then(parentCx);
    if (auto g = cache->geometry(*o.ref, o.ratio)) {
      if (o.ref->kind == CharacterKind::Shape && o.ref->index < shapeBoxes.size()) {
        const Box& box = shapeBoxes[o.ref->index];
        const QRectF r = t.mapRect(box.rect).adjusted(-box.pxMargin, -box.pxMargin, box.pxMargin, box.pxMargin);
        if (!r.intersects(deviceClip)) return;
      }
      p.setTransform(t);
      drawShape(p, *g, cx);
    } else if (o.sprite) {
      drawList(p, *o.sprite, t, cx, nesting + 1);
    }
  }
};

Player::Player(std::shared_ptr<const Movie> movie) : d(std::make_unique<Impl>()) {
  d->movie = std::move(movie);
  if (!d->movie) return;
  d->cache = d->movie->renderCache ? d->movie->renderCache : std::make_shared<const RenderCache>(*d->movie);
  std::set<const Timeline*> visiting;
  d->animates = d->timelineChanges(d->movie->timeline, visiting);
  d->computePeriod();
  d->computeBoxes();
  d->start();
}

Player::~Player() = default;
Player::Player(Player&&) noexcept = default;
Player& Player::operator=(Player&&) noexcept = default;

const std::shared_ptr<const Movie>& Player::movie() const { return d->movie; }

double Player::frameRate() const {
  if (!d->movie || d->movie->frameRate <= 0) return 12.0;
  return d->movie->frameRate;
}

void Player::advance() {
  if (!d->movie) return;
  d->tick(d->root, 0);
  d->trackChanges();
}

void Player::seek(int frame) {
  if (!d->movie) return;
  int64_t n = std::max(frame, 0);
  const int64_t mainLength = static_cast<int64_t>(d->movie->timeline.frames.size());
  if (!d->animates)
    n = 0;
  else if (d->period > 0 && n >= mainLength + d->period)
    n = mainLength + (n - mainLength) % d->period;
  d->start();
  for (int64_t i = 0; i < n; ++i) d->tick(d->root, 0);
  d->collect(d->drawn);
}

QRegion Player::takeChanged(const QRectF& target) {
  if (!d->movie || target.isEmpty()) return {};
  const QRect bounds = target.toAlignedRect();
  QRegion region;
  const double w = d->movie->frameSize.width(), h = d->movie->frameSize.height();
  if (d->allDirty || w <= 0 || h <= 0) {
    region = bounds;
  } else {
    const QTransform map = d->showAll(target);
    for (const auto& dirt : d->dirty) {
      const double m = dirt.pxMargin;
      const QRect r = map.mapRect(dirt.rect).adjusted(-m, -m, m, m).toAlignedRect() & bounds;
      if (!r.isEmpty()) region += r;
    }
  }
  d->allDirty = false;
  d->dirty.clear();
  return region;
}

int Player::currentFrame() const { return d->root.frame; }

bool Player::animates() const { return d->animates; }

void Player::paint(QPainter& p, const QRectF& target) const {
  if (!d->movie || target.isEmpty()) return;
  // A clip of several rectangles is painted one rectangle at a time: through a single
  // rectangle the painter blends edges exactly as without a clip, so a repainted area
  // matches a full drawing to the last bit.
  if (p.hasClipping()) {
    const QRegion clip = p.clipRegion();
    if (clip.rectCount() > 1) {
      for (const QRect& r : clip) {
        p.save();
        p.setClipRect(r);
        d->paintClipped(p, target);
        p.restore();
      }
      return;
    }
  }
  d->paintClipped(p, target);
}

void Player::Impl::paintClipped(QPainter& p, const QRectF& target) const {
  const Movie& m = *movie;
  p.save();
  p.setClipRect(target, Qt::IntersectClip);
  deviceClip = p.transform().mapRect(p.clipBoundingRect());
  if (deviceClip.isEmpty()) {
    p.restore();
    return;
  }
  p.fillRect(target, QColor(m.background.r, m.background.g, m.background.b));
  const double w = m.frameSize.width(), h = m.frameSize.height();
  if (w > 0 && h > 0) {
    const QTransform base = showAll(target) * p.transform();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    drawList(p, root, base, ColorTransform{}, 0);
  }
  p.restore();
}

}  // namespace swf
