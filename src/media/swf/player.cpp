#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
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
  uint16_t character = 0;
  const CharacterRef* ref = nullptr;  // nullptr: unknown id, nothing drawn
  Matrix matrix;
  ColorTransform cxform;
  uint16_t clipDepth = 0;
  std::unique_ptr<TimelineState> sprite;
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
  bool animates = false;
  int64_t period = 0;  // frames after which the whole state repeats (after the first loop), 0 if unknown

  void start() {
    root = TimelineState{};
    instances = 0;
    if (!movie) return;
    root.timeline = &movie->timeline;
    root.frame = 0;
    apply(root, movie->timeline.frames[0], 0);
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
      if (c.clipDepth) o.clipDepth = *c.clipDepth;
      return;
    }
    if (!c.character) return;
    if (c.move && it != s.list.end()) {  // replace the character, keep the rest unless given
      DisplayObject& o = it->second;
      if (o.character != *c.character) {
        o.character = *c.character;
        o.ref = movie->find(o.character);
        o.sprite = instantiate(o.ref, nesting);
      }
      if (c.matrix) o.matrix = *c.matrix;
      if (c.cxform) o.cxform = *c.cxform;
      if (c.clipDepth) o.clipDepth = *c.clipDepth;
      return;
    }
    DisplayObject o;
    o.character = *c.character;
    o.ref = movie->find(o.character);
    o.matrix = c.matrix.value_or(Matrix{});
    o.cxform = c.cxform.value_or(ColorTransform{});
    o.clipDepth = c.clipDepth.value_or(0);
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
          if (p->clipDepth) it->second.clipDepth = p->clipDepth;
        } else if (p->character) {
          PlaceCommand merged = *p;
          if (p->move && it != wanted.end()) {
            if (!merged.matrix) merged.matrix = it->second.matrix;
            if (!merged.cxform) merged.cxform = it->second.cxform;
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

  // ---- drawing

  void drawShape(QPainter& p, const ShapeGeometry& g, const ColorTransform& cx) const {
    const bool plain = cx.isIdentity();
    for (const GroupGeometry& group : g.groups) {
      for (const FillGeometry& f : group.fills) p.fillPath(f.path, plain ? f.brush : makeBrush(*f.style, cx));
      for (const StrokeGeometry& s : group.strokes) p.strokePath(s.path, plain ? s.pen : makePen(*s.style, cx));
    }
  }

  void maskPath(const DisplayObject& o, const QTransform& t, QPainterPath& out, int nesting) const {
    if (!o.ref || nesting > kMaxNesting) return;
    const QTransform here = toQTransform(o.matrix) * t;
    if (o.ref->kind == CharacterKind::Shape) {
      out.addPath(here.map(cache->shape(o.ref->index).coverage()));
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
    if (o.ref->kind == CharacterKind::Shape) {
      p.setTransform(t);
      drawShape(p, cache->shape(o.ref->index), cx);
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
  if (d->movie) d->tick(d->root, 0);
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
}

int Player::currentFrame() const { return d->root.frame; }

bool Player::animates() const { return d->animates; }

void Player::paint(QPainter& p, const QRectF& target) const {
  if (!d->movie || target.isEmpty()) return;
  const Movie& m = *d->movie;
  p.save();
  p.setClipRect(target, Qt::IntersectClip);
  p.fillRect(target, QColor(m.background.r, m.background.g, m.background.b));
  const double w = m.frameSize.width(), h = m.frameSize.height();
  if (w > 0 && h > 0) {
    const double scale = std::min(target.width() / w, target.height() / h);
    const double ox = target.x() + (target.width() - w * scale) / 2 - m.frameSize.xmin * scale;
    const double oy = target.y() + (target.height() - h * scale) / 2 - m.frameSize.ymin * scale;
    const QTransform base = QTransform(scale, 0, 0, scale, ox, oy) * p.transform();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    d->drawList(p, d->root, base, ColorTransform{}, 0);
  }
  p.restore();
}

}  // namespace swf
