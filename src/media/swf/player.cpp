#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <unordered_map>

#include "effects.h"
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

// A movie stays cached while anything still holds it: a closed screen's movies, their shapes and the outlines Qt
// keeps beside each drawn path give their memory back.
struct CachedMovie {
  qint64 size = -1;
  qint64 mtimeMs = 0;
  std::weak_ptr<const Movie> movie;
};

std::mutex cacheMutex;
std::unordered_map<QString, CachedMovie> movieCache;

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
    if (it != movieCache.end() && it->second.size == size && it->second.mtimeMs == mtime)
      if (auto held = it->second.movie.lock()) return held;
  }
  QFile file(key);
  if (size > ReaderLimits{}.maxFileBytes || !file.open(QIODevice::ReadOnly)) return nullptr;
  auto movie = parseMovie(file.readAll());
  if (!movie) return nullptr;
  std::lock_guard lock(cacheMutex);
  std::erase_if(movieCache, [](const auto& entry) { return entry.second.movie.expired(); });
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
// Frame actions may jump about; per advance (or pointer event) at most this many action
// lists run and this many display commands are replayed by jumps.
constexpr int kMaxActionLists = 256;
constexpr int64_t kMaxReplayedCommands = 200000;
constexpr size_t kMaxDeferred = 4096;
// Filters and blend modes draw through layer images: bounded in size and number per paint.
constexpr qint64 kMaxLayerPixels = FilterLimits{}.maxLayerPixels;
constexpr int kMaxLayersPerPaint = 64;

struct TimelineState;

// What the display list holds at one depth, as the place commands left it.
struct Placement {
  uint16_t character = 0;
  Matrix matrix;
  ColorTransform cxform;
  uint16_t ratio = 0;
  uint16_t clipDepth = 0;
  BlendMode blend = BlendMode::Normal;
  std::vector<Filter> filters;
  bool visible = true;
  std::string name;  // the instance name actions reach it by
};

struct DisplayObject {
  uint64_t uid = 0;  // names this object while it stays on its depth, for change tracking
  Placement at;
  const CharacterRef* ref = nullptr;      // nullptr: unknown id, nothing drawn
  std::unique_ptr<TimelineState> sprite;  // a sprite's timeline, or a button's current state
  uint8_t buttonState = ButtonRecord::Up;
};

struct TimelineState {
  TimelineState() = default;
  TimelineState(const TimelineState&) = delete;
  TimelineState& operator=(const TimelineState&) = delete;
  ~TimelineState() { *alive = false; }

  const Timeline* timeline = nullptr;  // nullptr for a button's children
  int frame = 0;
  bool playing = true;
  std::map<uint16_t, DisplayObject> list;
  TimelineState* parent = nullptr;  // the timeline (or button state) whose list holds this one
  int nesting = 0;
  // Cleared when this state goes, for actions queued by it or aimed at it.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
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
  bool operator==(const Appearance& o) const {
    const QTransform &a = transform, &b = o.transform;  // exact, not QTransform's fuzzy comparison
    return ref == o.ref && a.m11() == b.m11() && a.m12() == b.m12() && a.m21() == b.m21() && a.m22() == b.m22() &&
           a.dx() == b.dx() && a.dy() == b.dy() && cxform == o.cxform && ratio == o.ratio && maskKey == o.maskKey &&
           effectKey == o.effectKey && isMask == o.isMask;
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

uint64_t mixKey(uint64_t key, uint64_t v) { return (key ^ v) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull; }

uint64_t effectsKey(const Placement& at) {
  uint64_t k = static_cast<uint64_t>(at.blend);
  for (const Filter& f : at.filters) {
    k = mixKey(k, static_cast<uint64_t>(f.kind));
    for (double v : {f.blurX, f.blurY, f.angle, f.distance, f.strength}) k = mixKey(k, std::bit_cast<uint64_t>(v));
    k = mixKey(k, (uint64_t(f.color.r) << 24 | uint64_t(f.color.g) << 16 | uint64_t(f.color.b) << 8 | f.color.a));
    k = mixKey(k, (uint64_t(f.highlight.r) << 24 | uint64_t(f.highlight.g) << 16 | uint64_t(f.highlight.b) << 8 |
                   f.highlight.a));
    k = mixKey(k, uint64_t(f.inner) | uint64_t(f.knockout) << 1 | uint64_t(f.onTop) << 2 | uint64_t(f.passes) << 3 |
                      uint64_t(f.compositeSource) << 12);
    for (float v : f.matrix) k = mixKey(k, std::bit_cast<uint32_t>(v));
    k = mixKey(k, uint64_t(f.columns) << 32 | uint64_t(f.rows) << 16 | uint64_t(f.clamp) << 1 | f.preserveAlpha);
    k = mixKey(k, std::bit_cast<uint64_t>(f.divisor) ^ std::bit_cast<uint64_t>(f.bias) * 3);
    for (const GradientStop& g : f.stops)
      k = mixKey(k, uint64_t(g.ratio) << 32 | uint64_t(g.color.r) << 24 | uint64_t(g.color.g) << 16 |
                        uint64_t(g.color.b) << 8 | g.color.a);
  }
  return k;
}

bool isPlainBlend(BlendMode b) { return b == BlendMode::Normal; }

}  // namespace

struct Player::Impl {
  std::shared_ptr<const Movie> movie;
  std::shared_ptr<const RenderCache> cache;
  TimelineState root;
  int instances = 0;
  uint64_t nextUid = 1;
  bool animates = false;
  bool hasActions = false;  // some frame or button runs actions: the state need not repeat
  std::set<const Timeline*> changingTimelines;
  struct Deferred {
    TimelineState* from;
    std::shared_ptr<bool> alive;  // of `from`
    const FrameAction* action;
  };
  std::vector<Deferred> deferred;
  std::vector<Box> shapeBoxes;
  // Change tracking: what each drawn object looked like after the last step, and the
  // areas changed since the last takeChanged().
  std::unordered_map<uint64_t, Footprint> drawn, scratchDrawn;
  struct Dirty {
    QRectF rect;
    double pxMargin;
  };
  std::vector<Dirty> dirty;
  bool allDirty = true;
  int64_t period = 0;  // frames after which the whole state repeats (after the first loop), 0 if unknown
  int actionLists = 0;
  int64_t replayed = 0;
  // Pointer: the button under it and the one pressed, by uid.
  uint64_t hovered = 0, pressed = 0;
  bool pointerDown = false;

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
    bool operator==(const BackdropEntry&) const = default;
  };
  struct Backdrop {
    std::vector<BackdropEntry> entries;
    QRectF target;
    QImage image;
  };
  mutable Backdrop backdrop;
  mutable std::set<uint16_t> unsteadyDepths;  // depths seen changing: never part of the backdrop again

  void start() {
    root.list.clear();
    root.playing = true;
    deferred.clear();
    instances = 0;
    hovered = pressed = 0;
    pointerDown = false;
    backdrop = {};
    unsteadyDepths.clear();
    if (!movie) return;
    resetBudget();
    root.timeline = &movie->timeline;
    root.frame = 0;
    apply(root, movie->timeline.frames[0], 0);
    runActions(root, 0);
    runDeferred();
    allDirty = true;
    dirty.clear();
    drawn.clear();
    collect(drawn);
  }

  void resetBudget() {
    actionLists = 0;
    replayed = 0;
  }

  // ---- the display list

  const CharacterRef* find(uint16_t id) const { return movie->find(id); }

  static void applyAttributes(Placement& at, const PlaceCommand& c) {
    if (c.matrix) at.matrix = *c.matrix;
    if (c.cxform) at.cxform = *c.cxform;
    if (c.ratio) at.ratio = *c.ratio;
    if (c.clipDepth) at.clipDepth = *c.clipDepth;
    if (c.blend) at.blend = *c.blend;
    if (c.filters) at.filters = *c.filters;
    if (c.visible) at.visible = *c.visible;
    if (c.name) at.name = *c.name;
  }

  enum class Outcome { Ignored, Modified, New };

  // What a place command makes of the depth it names, as Flash Player does it: a place
  // without Move leaves a taken depth as it is; Move with a character swaps the
  // character only for one of the same kind (a shape for a shape, a sprite for a
  // sprite), otherwise it only changes the other attributes; Move alone modifies.
  Outcome resolve(const Placement* existing, const PlaceCommand& c, Placement& out) const {
    if (!c.character) {
      if (!existing || !c.move) return Outcome::Ignored;
      out = *existing;
      applyAttributes(out, c);
      return Outcome::Modified;
    }
    if (existing) {
      if (!c.move) return Outcome::Ignored;
      out = *existing;
      applyAttributes(out, c);
      if (*c.character == existing->character) return Outcome::Modified;
      const CharacterRef* now = find(existing->character);
      const CharacterRef* next = find(*c.character);
      if (now && next && now->kind != next->kind) return Outcome::Modified;
      out.character = *c.character;
      return Outcome::New;
    }
    out = Placement{};
    out.character = *c.character;
    applyAttributes(out, c);
    return Outcome::New;
  }

  // A new object on the list of `parent`.
  DisplayObject create(const Placement& at, TimelineState& parent, int nesting) {
    DisplayObject o;
    o.uid = nextUid++;
    o.at = at;
    o.ref = find(at.character);
    o.sprite = instantiate(o.ref, parent, nesting);
    return o;
  }

  std::unique_ptr<TimelineState> instantiate(const CharacterRef* ref, TimelineState& parent, int nesting) {
    if (!ref || (ref->kind != CharacterKind::Sprite && ref->kind != CharacterKind::Button)) return nullptr;
    if (nesting >= kMaxNesting || instances >= kMaxInstances) return nullptr;
    ++instances;
    auto s = std::make_unique<TimelineState>();
    s->parent = &parent;
    s->nesting = nesting + 1;
    if (ref->kind == CharacterKind::Button) {
      buildButtonState(*s, movie->buttons[ref->index], ButtonRecord::Up, nesting);
      return s;
    }
    s->timeline = &movie->sprites[ref->index].timeline;
    apply(*s, s->timeline->frames[0], nesting + 1);
    runActions(*s, nesting + 1);
    return s;
  }

  // A button's children for one state; those in the old state too keep their instance.
  void buildButtonState(TimelineState& s, const Button& b, uint8_t state, int nesting) {
    std::map<uint16_t, DisplayObject> next;
    for (const ButtonRecord& rec : b.records) {
      if (!(rec.states & state) || next.count(rec.depth)) continue;
      Placement at;
      at.character = rec.character;
      at.matrix = rec.matrix;
      at.cxform = rec.cxform;
      at.blend = rec.blend;
      at.filters = rec.filters;
      auto old = s.list.find(rec.depth);
      if (old != s.list.end() && old->second.at.character == rec.character) {
        old->second.at = at;
        next[rec.depth] = std::move(old->second);
      } else {
        next[rec.depth] = create(at, s, nesting + 1);
      }
    }
    s.list = std::move(next);
  }

  void place(TimelineState& s, const PlaceCommand& c, int nesting) {
    auto it = s.list.find(c.depth);
    Placement out;
    switch (resolve(it == s.list.end() ? nullptr : &it->second.at, c, out)) {
      case Outcome::Ignored:
        return;
      case Outcome::Modified:
        it->second.at = std::move(out);
        return;
      case Outcome::New:
        s.list[c.depth] = create(out, s, nesting);
        return;
    }
  }

  void apply(TimelineState& s, const Frame& f, int nesting) {
    replayed += static_cast<int64_t>(f.commands.size());
    for (const Command& cmd : f.commands) {
      if (const auto* p = std::get_if<PlaceCommand>(&cmd))
        place(s, *p, nesting);
      else
        s.list.erase(std::get<RemoveCommand>(cmd).depth);  // an empty depth: nothing happens
    }
  }

  // Jumps to `target`. Forwards, the frames in between are applied in turn; backwards,
  // the display list becomes what frames 0..target build, but an object still at its
  // depth with the same character keeps its state (a sprite keeps its playhead).
  // `nesting` is the depth of sprites that every step of the player hands on unchanged; a type of its own would
  // reach into every one of them for this one pair.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  void gotoFrame(TimelineState& s, int target, int nesting) {
    const int count = static_cast<int>(s.timeline->frames.size());
    target = std::clamp(target, 0, count - 1);
    if (target == s.frame) return;
    if (target > s.frame) {
      for (int f = s.frame + 1; f <= target; ++f) apply(s, s.timeline->frames[f], nesting);
      s.frame = target;
      return;
    }
    std::map<uint16_t, Placement> wanted;
    for (int f = 0; f <= target; ++f) {
      const Frame& frame = s.timeline->frames[f];
      replayed += static_cast<int64_t>(frame.commands.size());
      for (const Command& cmd : frame.commands) {
        if (const auto* p = std::get_if<PlaceCommand>(&cmd)) {
          auto it = wanted.find(p->depth);
          Placement out;
          if (resolve(it == wanted.end() ? nullptr : &it->second, *p, out) != Outcome::Ignored)
            wanted[p->depth] = std::move(out);
        } else {
          wanted.erase(std::get<RemoveCommand>(cmd).depth);
        }
      }
    }
    std::map<uint16_t, DisplayObject> next;
    for (auto& [depth, at] : wanted) {
      auto old = s.list.find(depth);
      if (old != s.list.end() && old->second.at.character == at.character) {
        old->second.at = std::move(at);
        next[depth] = std::move(old->second);
      } else {
        next[depth] = create(at, s, nesting);
      }
    }
    s.list = std::move(next);
    s.frame = target;
  }

  int findLabel(const Timeline& t, const std::string& label) const {
    // Labels match without regard to case, as Flash Player matches them.
    for (const auto& [name, frame] : t.labels)
      if (QString::fromUtf8(name.c_str()).compare(QString::fromUtf8(label.c_str()), Qt::CaseInsensitive) == 0)
        return frame;
    return -1;
  }

  // Runs a list of actions on timeline `s`; a jump runs the actions of the frame it lands on
  // after the list, as Flash Player queues them. Actions aimed at another timeline wait until
  // the step's own actions have run: a jump there may remove timelines still being walked.
  void execute(TimelineState& s, const std::vector<FrameAction>& actions) {
    if (!s.timeline) return;
    bool landed = false;
    for (const FrameAction& a : actions) {
      if (replayed > kMaxReplayedCommands) return;
      if (!a.target.empty()) {
        if (deferred.size() < kMaxDeferred) deferred.push_back({&s, s.alive, &a});
        continue;
      }
      landed = perform(s, a) || landed;
    }
    if (landed) runActions(s, s.nesting);
  }

  // One action on `s`; true when the playhead moved.
  bool perform(TimelineState& s, const FrameAction& a) {
    const int count = static_cast<int>(s.timeline->frames.size());
    const int before = s.frame;
    const int nesting = s.nesting;
    switch (a.kind) {
      case ActionKind::Play:
        s.playing = true;
        break;
      case ActionKind::Stop:
        s.playing = false;
        break;
      case ActionKind::NextFrame:
        if (s.frame + 1 < count) gotoFrame(s, s.frame + 1, nesting);
        s.playing = false;
        break;
      case ActionKind::PrevFrame:
        if (s.frame > 0) gotoFrame(s, s.frame - 1, nesting);
        s.playing = false;
        break;
      case ActionKind::GotoFrame:
        gotoFrame(s, a.frame, nesting);
        break;
      case ActionKind::GotoLabel: {
        const int f = findLabel(*s.timeline, a.label);
        if (f >= 0) gotoFrame(s, f, nesting);
        break;
      }
    }
    return s.frame != before;
  }

  void runActions(TimelineState& s, int nesting) {
    (void)nesting;  // kept by the state itself
    if (!s.timeline || ++actionLists > kMaxActionLists) return;
    const auto& actions = s.timeline->frames[s.frame].actions;
    if (!actions.empty()) execute(s, actions);
  }

  // The timeline a path leads to from `from`, or nullptr. Instance names match exactly from
  // SWF 7 on, and without regard to case before, as Flash Player matches them.
  TimelineState* resolve(TimelineState& from, const std::vector<std::string>& path) {
    TimelineState* at = &from;
    for (const std::string& step : path) {
      if (step == "_root") {
        at = &root;
      } else if (step == "_parent") {
        do at = at->parent;
        while (at && !at->timeline);  // a button's states are not a timeline of their own
      } else {
        TimelineState* child = nullptr;
        const QString wanted = QString::fromUtf8(step.c_str());
        const Qt::CaseSensitivity cs = movie->version >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
        for (auto& [depth, o] : at->list)
          if (o.sprite && o.sprite->timeline && !o.at.name.empty() &&
              QString::fromUtf8(o.at.name.c_str()).compare(wanted, cs) == 0) {
            child = o.sprite.get();
            break;
          }
        at = child;
      }
      if (!at) return nullptr;
    }
    return at->timeline ? at : nullptr;
  }

  // Runs the actions aimed at other timelines, in the order they were met; those of a
  // timeline that has gone meanwhile are dropped.
  void runDeferred() {
    for (size_t i = 0; i < deferred.size() && replayed <= kMaxReplayedCommands; ++i) {
      const Deferred d = deferred[i];
      if (!*d.alive) continue;
      TimelineState* t = resolve(*d.from, d.action->target);
      if (!t) continue;
      const auto alive = t->alive;
      bool landed = perform(*t, *d.action);
      // The actions of one list aimed at the same timeline act together, as they would on it
      // (gotoAndStop is a jump and a stop), even when the jump removed the one that asked.
      while (i + 1 < deferred.size() && deferred[i + 1].from == d.from && *alive &&
             deferred[i + 1].action->target == d.action->target) {
        ++i;
        landed = perform(*t, *deferred[i].action) || landed;
      }
      if (landed && *alive) runActions(*t, t->nesting);
    }
    deferred.clear();
  }

  void tick(TimelineState& s, int nesting) {
    for (auto& [depth, o] : s.list)
      if (o.sprite) tick(*o.sprite, nesting + 1);
    if (!s.timeline) return;
    const int count = static_cast<int>(s.timeline->frames.size());
    if (!s.playing || count <= 1) return;
    gotoFrame(s, s.frame + 1 >= count ? 0 : s.frame + 1, nesting);
    runActions(s, nesting);
  }

  // ---- what the movie does over time

  bool timelineChanges(const Timeline& t, std::set<const Timeline*>& visiting) const {
    if (!visiting.insert(&t).second) return false;
    for (size_t i = 0; i < t.frames.size(); ++i) {
      for (const Command& cmd : t.frames[i].commands) {
        if (i > 0) return true;
        const auto* p = std::get_if<PlaceCommand>(&cmd);
        if (!p || !p->character) continue;
        const CharacterRef* ref = find(*p->character);
        if (ref && ref->kind == CharacterKind::Sprite && timelineChanges(movie->sprites[ref->index].timeline, visiting))
          return true;
      }
    }
    return false;
  }

  void computePeriod() {
    // The state repeats, after the first pass of the main timeline, with the least common
    // multiple of all timeline lengths; a seek far ahead need not play every frame.
    // Actions can stop or jump, and then it need not repeat at all.
    constexpr int64_t kMaxPeriod = 1 << 20;
    period = 0;
    if (hasActions) return;
    int64_t p = static_cast<int64_t>(movie->timeline.frames.size());
    for (const Sprite& sp : movie->sprites) {
      p = std::lcm(p, static_cast<int64_t>(sp.timeline.frames.size()));
      if (p > kMaxPeriod) return;
    }
    period = p;
  }

  void survey() {
    auto withActions = [](const Timeline& t) {
      for (const Frame& f : t.frames)
        if (!f.actions.empty()) return true;
      return false;
    };
    hasActions = withActions(movie->timeline);
    for (const Sprite& sp : movie->sprites) hasActions = hasActions || withActions(sp.timeline);
    for (const Button& b : movie->buttons) hasActions = hasActions || !b.actions.empty();
    std::set<const Timeline*> visiting;
    if (timelineChanges(movie->timeline, visiting)) changingTimelines.insert(&movie->timeline);
    for (const Sprite& sp : movie->sprites) {
      visiting.clear();
      if (timelineChanges(sp.timeline, visiting) || withActions(sp.timeline)) changingTimelines.insert(&sp.timeline);
    }
    // Sprites only count where placed; timelineChanges() follows them from the main timeline.
    visiting.clear();
    animates = !movie->buttons.empty() || timelineChanges(movie->timeline, visiting);
  }

  // True while some timeline on the display list can still change by itself.
  bool moving(const TimelineState& s) const {
    if (s.timeline && s.playing && s.timeline->frames.size() > 1 && changingTimelines.count(s.timeline)) return true;
    for (const auto& [depth, o] : s.list)
      if (o.sprite && moving(*o.sprite)) return true;
    return false;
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
          r |= st.outline.controlPointRect();
        }
      }
      b.rect = r;
    }
  }

  // The bounds of one character in its own space (morph shapes at the object's ratio).
  Box characterBox(const DisplayObject& o) const {
    if (o.ref->kind == CharacterKind::Shape && o.ref->index < shapeBoxes.size()) return shapeBoxes[o.ref->index];
    Box b;
    if (auto g = cache->geometry(*o.ref, o.at.ratio)) b = boxOf(*g);
    return b;
  }

  static Box boxOf(const ShapeGeometry& g) {
    Box b;
    for (const GroupGeometry& group : g.groups) {
      for (const FillGeometry& f : group.fills) b.rect |= f.path.controlPointRect();
      for (const StrokeGeometry& st : group.strokes) {
        if (st.pen.isCosmetic()) {
          b.rect |= st.path.controlPointRect();
          b.pxMargin = std::max(b.pxMargin, st.pen.widthF() / 2 + 1);
        } else {
          b.rect |= st.outline.controlPointRect();
        }
      }
    }
    return b;
  }

  struct Context {
    QTransform transform;
    ColorTransform cxform;
    uint64_t maskKey = 0;
    uint64_t effectKey = 0;
    double reach = 0;  // twips that filters above add around what is drawn
    bool isMask = false;
  };

  void collectList(const TimelineState& s, const Context& ctx, std::unordered_map<uint64_t, Footprint>& out,
                   int nesting) const {
    struct Clip {
      uint16_t until;
      uint64_t key;
    };
    std::vector<Clip> clips;
    for (const auto& [depth, o] : s.list) {
      std::erase_if(clips, [d = depth](const Clip& c) { return c.until < d; });
      if (o.at.clipDepth > depth) {
        Context mask = ctx;
        mask.isMask = true;
        collectObject(o, mask, out, nesting);
        clips.push_back({o.at.clipDepth, mixKey(clips.empty() ? ctx.maskKey : clips.back().key, o.uid)});
        continue;
      }
      if (o.at.clipDepth) continue;
      Context here = ctx;
      if (!clips.empty()) here.maskKey = clips.back().key;
      for (const Clip& c : clips) here.maskKey = mixKey(here.maskKey, c.key);
      collectObject(o, here, out, nesting);
    }
  }

  void collectObject(const DisplayObject& o, const Context& parent, std::unordered_map<uint64_t, Footprint>& out,
                     int nesting) const {
    if (!o.ref || nesting > kMaxNesting || !o.at.visible) return;
    Context ctx = parent;
    ctx.transform = toQTransform(o.at.matrix) * parent.transform;
    ctx.cxform = o.at.cxform.then(parent.cxform);
    if (!isPlainBlend(o.at.blend) || !o.at.filters.empty()) {
      ctx.effectKey = mixKey(ctx.effectKey, effectsKey(o.at) ^ o.uid);
      double reach = 0;
      for (const Filter& f : o.at.filters) reach += filterReach(f);
      ctx.reach += reach * 20;
    }
    if (o.ref->kind != CharacterKind::Shape) {
      if (o.sprite) collectList(*o.sprite, ctx, out, nesting + 1);
      if (o.ref->kind == CharacterKind::Sprite || o.ref->kind == CharacterKind::Button) return;
    }
    const Box box = characterBox(o);
    Footprint& f = out[o.uid];
    f.look = {o.ref,         ctx.transform, ctx.isMask ? ColorTransform{} : ctx.cxform, o.at.ratio, ctx.maskKey,
              ctx.effectKey, ctx.isMask};
    f.bounds = ctx.transform.mapRect(box.rect).adjusted(-ctx.reach, -ctx.reach, ctx.reach, ctx.reach);
    f.pxMargin = box.pxMargin;
  }

  void collect(std::unordered_map<uint64_t, Footprint>& out) const {
    out.clear();
    collectList(root, Context{}, out, 0);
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

  // ---- buttons and the pointer

  struct Hit {
    DisplayObject* button = nullptr;
    TimelineState* owner = nullptr;  // the timeline the button's actions act on
  };

  bool hitsCharacter(const CharacterRef* ref, const TimelineState* sprite, const QTransform& t, const QPointF& pt,
                     int nesting) const {
    if (!ref || nesting > kMaxNesting) return false;
    if (ref->kind != CharacterKind::Sprite && ref->kind != CharacterKind::Button) {
      // Shapes, morph shapes and texts: a text's glyphs are its hit area.
      bool invertible = false;
      const QPointF local = t.inverted(&invertible).map(pt);
      if (!invertible) return false;
      std::shared_ptr<const ShapeGeometry> other;
      if (ref->kind != CharacterKind::Shape) other = cache->geometry(*ref);
      if (ref->kind != CharacterKind::Shape && !other) return false;
      for (const GroupGeometry& g : (other ? *other : cache->shape(ref->index)).groups) {
        for (const FillGeometry& f : g.fills)
          if (f.path.contains(local)) return true;
        for (const StrokeGeometry& s : g.strokes)
          if (!s.outline.isEmpty() && s.outline.contains(local)) return true;
      }
      return false;
    }
    if (sprite)
      for (const auto& [depth, o] : sprite->list)
        if (o.at.visible && hitsCharacter(o.ref, o.sprite.get(), toQTransform(o.at.matrix) * t, pt, nesting + 1))
          return true;
    return false;
  }

  // The topmost button under `pt` (movie twips).
  Hit buttonAt(TimelineState& s, const QTransform& t, const QPointF& pt, int nesting) {
    if (nesting > kMaxNesting) return {};
    for (auto it = s.list.rbegin(); it != s.list.rend(); ++it) {
      DisplayObject& o = it->second;
      if (!o.ref || !o.at.visible || o.at.clipDepth) continue;
      const QTransform here = toQTransform(o.at.matrix) * t;
      if (o.ref->kind == CharacterKind::Button) {
        for (const ButtonRecord& rec : movie->buttons[o.ref->index].records) {
          if (!(rec.states & ButtonRecord::Hit)) continue;
          const CharacterRef* ref = find(rec.character);
          if (!ref || ref->kind == CharacterKind::Button) continue;
          // A sprite as hit area counts with its first frame's contents.
          std::unique_ptr<TimelineState> scratch;
          if (ref->kind == CharacterKind::Sprite) {
            scratch = std::make_unique<TimelineState>();
            for (const Command& cmd : movie->sprites[ref->index].timeline.frames[0].commands)
              if (const auto* p = std::get_if<PlaceCommand>(&cmd); p && p->character && !p->move) {
                DisplayObject child;
                child.at.character = *p->character;
                child.at.matrix = p->matrix.value_or(Matrix{});
                child.ref = find(*p->character);
                if (child.ref && child.ref->kind != CharacterKind::Sprite && child.ref->kind != CharacterKind::Button)
                  scratch->list[p->depth] = std::move(child);
              }
          }
          if (hitsCharacter(ref, scratch.get(), toQTransform(rec.matrix) * here, pt, nesting + 1)) return {&o, &s};
        }
      } else if (o.sprite) {
        Hit h = buttonAt(*o.sprite, here, pt, nesting + 1);
        if (h.button) return h;
      }
    }
    return {};
  }

  DisplayObject* byUid(TimelineState& s, uint64_t uid, TimelineState** owner, int nesting) {
    if (!uid || nesting > kMaxNesting) return nullptr;
    for (auto& [depth, o] : s.list) {
      if (o.uid == uid) {
        *owner = &s;
        return &o;
      }
      if (o.sprite)
        if (DisplayObject* found = byUid(*o.sprite, uid, owner, nesting + 1)) return found;
    }
    return nullptr;
  }

  void setButtonState(uint64_t uid, uint8_t state, uint16_t condition) {
    TimelineState* owner = nullptr;
    DisplayObject* b = byUid(root, uid, &owner, 0);
    if (!b || !b->ref || b->ref->kind != CharacterKind::Button) return;
    const Button& def = movie->buttons[b->ref->index];
    if (b->buttonState != state && b->sprite) {
      b->buttonState = state;
      buildButtonState(*b->sprite, def, state, 0);
    }
    if (!condition) return;
    for (const ButtonAction& a : def.actions)
      if (a.conditions & condition) execute(*owner, a.actions);
  }

  void pointer(const QPointF& pos, const QRectF& target, int change) {  // change: 0 move, 1 down, 2 up, 3 leave
    if (!movie || movie->buttons.empty() || target.isEmpty()) return;
    resetBudget();
    uint64_t under = 0;
    if (change != 3 && movie->frameSize.width() > 0 && movie->frameSize.height() > 0) {
      const QPointF pt = showAll(target).inverted().map(pos);
      Hit h = buttonAt(root, QTransform(), pt, 0);
      if (h.button) under = h.button->uid;
    }
    using BA = ButtonAction;
    if (change == 1) {
      pointerDown = true;
      if (under) {
        pressed = under;
        setButtonState(under, ButtonRecord::Down, BA::OverUpToOverDown);
      }
    } else if (change == 2 || change == 3) {
      pointerDown = false;
      if (pressed) {
        const uint64_t p = pressed;
        pressed = 0;
        if (under == p)
          setButtonState(p, ButtonRecord::Over, BA::OverDownToOverUp);
        else
          setButtonState(p, ButtonRecord::Up, BA::OutDownToIdle);
      }
    }
    if (pressed) {
      // While pressed the button is down over it and up elsewhere.
      TimelineState* owner = nullptr;
      DisplayObject* b = byUid(root, pressed, &owner, 0);
      if (!b) {
        pressed = 0;
      } else if (under == pressed && b->buttonState != ButtonRecord::Down) {
        setButtonState(pressed, ButtonRecord::Down, BA::OutDownToOverDown);
      } else if (under != pressed && b->buttonState == ButtonRecord::Down) {
        setButtonState(pressed, ButtonRecord::Up, BA::OverDownToOutDown);
      }
    } else if (under != hovered) {
      if (hovered) setButtonState(hovered, ButtonRecord::Up, BA::OverUpToIdle);
      if (under) setButtonState(under, ButtonRecord::Over, BA::IdleToOverUp);
    }
    hovered = under;
    runDeferred();
    trackChanges();
  }

  // ---- drawing

  mutable QRectF deviceClip;      // the painter's clip while paint() runs, device coordinates
  mutable double pixelScale = 1;  // device pixels per movie pixel
  mutable int layersThisPaint = 0;
  void paintClipped(QPainter& p, const QRectF& target) const;

  void drawShape(QPainter& p, const ShapeGeometry& g, const ColorTransform& cx) const {
    for (const GroupGeometry& group : g.groups) {
      for (const FillGeometry& f : group.fills) drawFill(p, f, cx);
      for (const StrokeGeometry& s : group.strokes) drawStroke(p, s, cx);
    }
  }

  void maskPath(const DisplayObject& o, const QTransform& t, QPainterPath& out, int nesting) const {
    if (!o.ref || nesting > kMaxNesting) return;
    const QTransform here = toQTransform(o.at.matrix) * t;
    if (auto g = cache->geometry(*o.ref, o.at.ratio)) {
      out.addPath(here.map(g->coverage()));
    } else if (o.sprite) {
      for (const auto& [depth, child] : o.sprite->list) maskPath(child, here, out, nesting + 1);
    }
  }

  // Draws the list's entries from `first` (in depth order) up to, not including, `end`.
  void drawList(QPainter& p, const TimelineState& s, const QTransform& t, const ColorTransform& cx, int nesting,
                bool inLayer, size_t first = 0, size_t end = SIZE_MAX) const {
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
  QRectF deviceBounds(const DisplayObject& o, const QTransform& t, int nesting) const {
    if (!o.ref || nesting > kMaxNesting) return {};
    if (o.ref->kind != CharacterKind::Sprite && o.ref->kind != CharacterKind::Button) {
      const Box box = characterBox(o);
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
                  int nesting, bool inLayer) const {
    if (!o.ref || nesting > kMaxNesting || !o.at.visible) return;
    const QTransform t = toQTransform(o.at.matrix) * parent;
    const ColorTransform cx = o.at.cxform.then(parentCx);
    if (!isPlainBlend(o.at.blend) || !o.at.filters.empty()) {
      drawComposited(p, o, t, cx, nesting, inLayer);
      return;
    }
    drawContent(p, o, t, cx, nesting, inLayer);
  }

  void drawContent(QPainter& p, const DisplayObject& o, const QTransform& t, const ColorTransform& cx, int nesting,
                   bool inLayer) const {
    if (o.ref->kind == CharacterKind::Sprite || o.ref->kind == CharacterKind::Button) {
      if (o.sprite) drawList(p, *o.sprite, t, cx, nesting + 1, inLayer);
      return;
    }
    if (o.ref->kind == CharacterKind::Shape && o.ref->index < shapeBoxes.size()) {
      const Box& box = shapeBoxes[o.ref->index];
      const QRectF r = t.mapRect(box.rect).adjusted(-box.pxMargin, -box.pxMargin, box.pxMargin, box.pxMargin);
      if (!r.intersects(deviceClip)) return;
    }
    auto g = cache->geometry(*o.ref, o.at.ratio);
    if (!g) return;
    if (o.ref->kind != CharacterKind::Shape) {  // morph shapes at their ratio, texts
      const Box box = boxOf(*g);
      const QRectF r = t.mapRect(box.rect).adjusted(-box.pxMargin, -box.pxMargin, box.pxMargin, box.pxMargin);
      if (!r.intersects(deviceClip)) return;
    }
    p.setTransform(t);
    drawShape(p, *g, cx);
  }

  void drawComposited(QPainter& p, const DisplayObject& o, const QTransform& t, const ColorTransform& cx, int nesting,
                      bool inLayer) const;

  // ---- the backdrop

  // Whether an object always looks the same: plain shapes and texts, and clips of one frame holding only such.
  bool stillObject(const DisplayObject& o, int nesting) const {
    if (!o.ref || nesting > kMaxNesting) return false;
    if (o.at.clipDepth || !isPlainBlend(o.at.blend) || !o.at.filters.empty()) return false;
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
  std::vector<BackdropEntry> stillBottom() const {
    std::vector<BackdropEntry> entries;
    for (const auto& [depth, o] : root.list) {
      if (unsteadyDepths.count(depth) || !stillObject(o, 0)) break;
      entries.push_back({depth, o.ref, o.at.matrix, o.at.cxform, o.at.ratio, o.at.visible});
    }
    return entries;
  }

  // Copies the backdrop into what the painter's clip shows, drawing it first if it is new or changed, and
  // returns how many bottom entries it stands for (0: there is none, they are to be drawn as usual).
  // It is used only where its pixels are exactly those a drawing would give: into an image of the same format,
  // with no transformation, so that the backdrop and the image share every device coordinate.
  size_t paintBackdrop(QPainter& p, const QRectF& target, const QTransform& base) const {
    QPaintDevice* device = p.device();
    if (!device || device->devType() != QInternal::Image || !p.deviceTransform().isIdentity()) return 0;
    const auto& image = *static_cast<const QImage*>(device);
    std::vector<BackdropEntry> entries = stillBottom();
    const bool sameDrawing =
        backdrop.target == target && backdrop.image.size() == image.size() && backdrop.image.format() == image.format();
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
      backdrop.image = QImage(image.size(), image.format());
      QPainter bp(&backdrop.image);
      bp.setClipRect(target);
      const QRectF savedClip = deviceClip;
      deviceClip = target;
      const Movie& m = *movie;
      bp.setRenderHints(p.renderHints());
      bp.fillRect(target, QColor(m.background.r, m.background.g, m.background.b));
      bp.setRenderHint(QPainter::Antialiasing, true);
      bp.setPen(Qt::NoPen);
      drawList(bp, root, base, ColorTransform{}, 0, false, 0, entries.size());
      deviceClip = savedClip;
    }
    const QRect area = p.clipBoundingRect().toAlignedRect() & target.toAlignedRect();
    p.drawImage(area, backdrop.image, area);
    return entries.size();
  }
};

// Draws an object alone into a layer image, filters it, and blends the layer onto what
// the painter holds. Modes QPainter does not offer are computed from the pixels below,
// which needs the painter to draw into an image; elsewhere they fall back to normal.
void Player::Impl::drawComposited(QPainter& p, const DisplayObject& o, const QTransform& t, const ColorTransform& cx,
                                  int nesting, bool inLayer) const {
  const BlendMode mode = o.at.blend;
  if ((mode == BlendMode::Alpha || mode == BlendMode::Erase) && !inLayer) return;  // they act on a layer only
  double reach = 0;
  for (const Filter& f : o.at.filters) reach += filterReach(f) * pixelScale;
  const QRectF content = deviceBounds(o, t, nesting).adjusted(-reach, -reach, reach, reach);
  const QRect layerArea = deviceClip.adjusted(-reach, -reach, reach, reach).toAlignedRect();
  const QRect area = content.toAlignedRect() & layerArea;
  if (++layersThisPaint > kMaxLayersPerPaint) {
    drawContent(p, o, t, cx, nesting, inLayer);
    return;
  }
  if (area.isEmpty() || static_cast<qint64>(area.width()) * area.height() > kMaxLayerPixels) return;
  QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    const QRectF savedClip = deviceClip;
    deviceClip = QRectF(0, 0, area.width(), area.height());
    QPainter lp(&layer);
    lp.setRenderHint(QPainter::Antialiasing, true);
    lp.setPen(Qt::NoPen);
    drawContent(lp, o, t * QTransform::fromTranslate(-area.x(), -area.y()), cx, nesting, true);
    deviceClip = savedClip;
  }
  if (!o.at.filters.empty()) applyFilters(layer, o.at.filters, pixelScale);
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

Player::Player(std::shared_ptr<const Movie> movie) : d(std::make_unique<Impl>()) {
  d->movie = std::move(movie);
  if (!d->movie) return;
  d->cache = d->movie->renderCache ? d->movie->renderCache : std::make_shared<const RenderCache>(*d->movie);
  d->survey();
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
  d->resetBudget();
  d->tick(d->root, 0);
  d->runDeferred();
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
  for (int64_t i = 0; i < n; ++i) {
    // Once everything has stopped, more frames change nothing.
    if (d->hasActions && !d->root.playing && !d->moving(d->root)) break;
    d->resetBudget();
    d->tick(d->root, 0);
    d->runDeferred();
  }
  d->collect(d->drawn);
}

void Player::pointerMove(const QPointF& pos, const QRectF& target) { d->pointer(pos, target, 0); }
void Player::pointerDown(const QPointF& pos, const QRectF& target) { d->pointer(pos, target, 1); }
void Player::pointerUp(const QPointF& pos, const QRectF& target) { d->pointer(pos, target, 2); }
void Player::pointerLeave() { d->pointer({}, QRectF(0, 0, 1, 1), 3); }

bool Player::stopped() const {
  if (!d->movie) return true;
  const bool rootMoves =
      d->root.playing && d->root.timeline->frames.size() > 1 && d->changingTimelines.count(d->root.timeline);
  if (rootMoves) return false;
  for (const auto& [depth, o] : d->root.list)
    if (o.sprite && d->moving(*o.sprite)) return false;
  return true;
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

QRegion Player::repaintArea(const QRegion& changed, const QRectF& target) {
  const int left = target.toAlignedRect().left();
  QRegion area;
  for (const QRect& r : changed) area += QRect(QPoint(std::min(left, r.left()), r.top()), r.bottomRight());
  return area;
}

int Player::currentFrame() const { return d->root.frame; }

bool Player::animates() const { return d->animates; }

void Player::paint(QPainter& p, const QRectF& target) const {
  if (!d->movie || target.isEmpty()) return;
  // A clip of several rectangles is painted one rectangle at a time: through a single
  // rectangle the painter blends edges exactly as without a clip, so a repainted area
  // (see repaintArea) matches a full drawing to the last bit.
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
  const double w = m.frameSize.width(), h = m.frameSize.height();
  if (w > 0 && h > 0) {
    const QTransform base = showAll(target) * p.transform();
    pixelScale = std::sqrt(std::abs(base.determinant())) * 20;
    layersThisPaint = 0;
    const size_t behind = paintBackdrop(p, target, base);
    if (!behind) p.fillRect(target, QColor(m.background.r, m.background.g, m.background.b));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    drawList(p, root, base, ColorTransform{}, 0, false, behind);
  } else {
    p.fillRect(target, QColor(m.background.r, m.background.g, m.background.b));
  }
  p.restore();
}

}  // namespace swf
