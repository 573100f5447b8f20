#include "display_list.h"

#include <QString>
#include <algorithm>
#include <variant>

namespace swf {

namespace {

void applyAttributes(Placement& at, const PlaceCommand& c) {
  if (c.matrix) at.matrix = *c.matrix;
  if (c.cxform) at.cxform = *c.cxform;
  if (c.ratio) at.ratio = *c.ratio;
  if (c.clipDepth) at.clipDepth = *c.clipDepth;
  if (c.blend) at.blend = *c.blend;
  if (c.filters) at.filters = *c.filters;
  if (c.visible) at.visible = *c.visible;
  if (c.opaqueBackground) at.opaqueBackground = *c.opaqueBackground;
  if (c.name) at.name = *c.name;
}

int findLabel(const Timeline& t, const std::string& label) {
  // Labels match without regard to case, as Flash Player matches them.
  for (const auto& [name, frame] : t.labels)
    if (QString::fromUtf8(name.c_str()).compare(QString::fromUtf8(label.c_str()), Qt::CaseInsensitive) == 0)
      return frame;
  return -1;
}

}  // namespace

void DisplayList::start() {
  root_.list.clear();
  root_.playing = true;
  deferred_.clear();
  resetBudget();
  root_.timeline = &movie_->timeline;
  root_.frame = 0;
  apply(root_, movie_->timeline.frames[0], 0);
  runActions(root_);
  runDeferred();
}

void DisplayList::step() {
  resetBudget();
  tick(root_, 0);
  runDeferred();
}

void DisplayList::resetBudget() {
  actionLists_ = 0;
  replayed_ = 0;
}

// What a place command makes of the depth it names, as Flash Player does it. Move alone modifies what is there.
// Move with a character replaces what is there by it, the new object keeping the old one's attributes where the
// command gives none; but a sprite stays itself when a sprite would replace it, and a button when a button would:
// the instance keeps its timeline or state and takes the other attributes only. The character already there
// named again is no replacement either. A place without Move on a taken depth leaves it as it is, except in
// files of SWF 5 and older, where it puts a new object there (the same character only takes the attributes).
DisplayList::Outcome DisplayList::resolve(const Placement* existing, const PlaceCommand& c, Placement& out) const {
  if (!c.character) {
    if (!existing || !c.move) return Outcome::Ignored;
    out = *existing;
    applyAttributes(out, c);
    return Outcome::Modified;
  }
  const bool oldPlaceReplaces = movie_->version <= kLastVersionPlaceReplaces;
  if (existing && (c.move || oldPlaceReplaces)) {
    out = *existing;
    applyAttributes(out, c);
    if (*c.character == existing->character || (c.move && keepsInstance(existing->character, *c.character)))
      return Outcome::Modified;
    if (!c.move) out = Placement{};
    out.character = *c.character;
    applyAttributes(out, c);
    return Outcome::New;
  }
  if (existing) return Outcome::Ignored;
  out = Placement{};
  out.character = *c.character;
  applyAttributes(out, c);
  return Outcome::New;
}

bool DisplayList::keepsInstance(uint16_t now, uint16_t next) const {
  const CharacterRef* a = find(now);
  const CharacterRef* b = find(next);
  return a && b && a->kind == b->kind && (a->kind == CharacterKind::Sprite || a->kind == CharacterKind::Button);
}

// A new object on the list of `parent`.
DisplayObject DisplayList::create(const Placement& at, TimelineState& parent, int nesting) {
  DisplayObject o;
  o.counted = Tally(&objects_);
  o.uid = nextUid_++;
  o.at = at;
  o.ref = find(at.character);
  o.sprite = instantiate(o.ref, parent, nesting);
  return o;
}

std::unique_ptr<TimelineState> DisplayList::instantiate(const CharacterRef* ref, TimelineState& parent, int nesting) {
  if (!ref || (ref->kind != CharacterKind::Sprite && ref->kind != CharacterKind::Button)) return nullptr;
  if (nesting >= kMaxNesting || instances_ >= limits_.instances) return nullptr;
  auto s = std::make_unique<TimelineState>();
  s->counted = Tally(&instances_);
  s->parent = &parent;
  s->nesting = nesting + 1;
  if (ref->kind == CharacterKind::Button) {
    buildButtonState(*s, movie_->buttons[ref->index], ButtonRecord::Up, nesting);
    return s;
  }
  s->timeline = &movie_->sprites[ref->index].timeline;
  apply(*s, s->timeline->frames[0], nesting + 1);
  runActions(*s);
  return s;
}

void DisplayList::buildButtonState(TimelineState& s, const Button& b, uint8_t state, int nesting) {
  std::map<uint16_t, Placement> wanted;
  for (const ButtonRecord& rec : b.records) {
    if (!(rec.states & state) || wanted.count(rec.depth)) continue;
    Placement& at = wanted[rec.depth];
    at.character = rec.character;
    at.matrix = rec.matrix;
    at.cxform = rec.cxform;
    at.blend = rec.blend;
    at.filters = rec.filters;
  }
  rebuild(s, wanted, nesting + 1);
}

// Makes the list of `s` hold what `wanted` says: an object at its depth with the same character stays (a sprite
// keeps its playhead), the others go before the new ones are made, leaving their room to them.
void DisplayList::rebuild(TimelineState& s, std::map<uint16_t, Placement>& wanted, int nesting) {
  std::map<uint16_t, DisplayObject> kept;
  for (auto& [depth, at] : wanted) {
    auto old = s.list.find(depth);
    if (old != s.list.end() && old->second.at.character == at.character) {
      old->second.at = std::move(at);
      kept[depth] = std::move(old->second);
    }
  }
  s.list = std::move(kept);
  for (const auto& [depth, at] : wanted)
    if (!s.list.count(depth) && roomForObject()) s.list.emplace(depth, create(at, s, nesting));
}

void DisplayList::place(TimelineState& s, const PlaceCommand& c, int nesting) {
  auto it = s.list.find(c.depth);
  Placement out;
  switch (resolve(it == s.list.end() ? nullptr : &it->second.at, c, out)) {
    case Outcome::Ignored:
      return;
    case Outcome::Modified:
      it->second.at = std::move(out);
      return;
    case Outcome::New:
      // The object replaced goes first, leaving its room to the new one.
      if (it != s.list.end()) s.list.erase(it);
      if (roomForObject()) s.list.emplace(c.depth, create(out, s, nesting));
      return;
  }
}

void DisplayList::apply(TimelineState& s, const Frame& f, int nesting) {
  replayed_ += static_cast<int64_t>(f.commands.size());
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
void DisplayList::gotoFrame(TimelineState& s, int target, int nesting) {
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
    replayed_ += static_cast<int64_t>(frame.commands.size());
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
  rebuild(s, wanted, nesting);
  s.frame = target;
}

// Runs a list of actions on timeline `s`; a jump runs the actions of the frame it lands on
// after the list, as Flash Player queues them. Actions aimed at another timeline wait until
// the step's own actions have run: a jump there may remove timelines still being walked.
void DisplayList::execute(TimelineState& s, const std::vector<FrameAction>& actions) {
  if (!s.timeline) return;
  bool landed = false;
  for (const FrameAction& a : actions) {
    if (replayed_ > kMaxReplayedCommands) return;
    if (!a.target.empty()) {
      if (deferred_.size() < kMaxDeferred) deferred_.push_back({&s, s.alive, &a});
      continue;
    }
    landed = perform(s, a) || landed;
  }
  if (landed) runActions(s);
}

// One action on `s`; true when the playhead moved.
bool DisplayList::perform(TimelineState& s, const FrameAction& a) {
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

void DisplayList::runActions(TimelineState& s) {
  if (!s.timeline || ++actionLists_ > kMaxActionLists) return;
  const auto& actions = s.timeline->frames[s.frame].actions;
  if (!actions.empty()) execute(s, actions);
}

// The timeline a path leads to from `from`, or nullptr. Instance names match exactly from
// SWF 7 on, and without regard to case before, as Flash Player matches them.
TimelineState* DisplayList::resolve(TimelineState& from, const std::vector<std::string>& path) {
  TimelineState* at = &from;
  for (const std::string& step : path) {
    if (step == "_root") {
      at = &root_;
    } else if (step == "_parent") {
      do at = at->parent;
      while (at && !at->timeline);  // a button's states are not a timeline of their own
    } else {
      TimelineState* child = nullptr;
      const QString wanted = QString::fromUtf8(step.c_str());
      const Qt::CaseSensitivity cs = movie_->version >= 7 ? Qt::CaseSensitive : Qt::CaseInsensitive;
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
void DisplayList::runDeferred() {
  for (size_t i = 0; i < deferred_.size() && replayed_ <= kMaxReplayedCommands; ++i) {
    const Deferred d = deferred_[i];
    if (!*d.alive) continue;
    TimelineState* t = resolve(*d.from, d.action->target);
    if (!t) continue;
    const auto alive = t->alive;
    bool landed = perform(*t, *d.action);
    // The actions of one list aimed at the same timeline act together, as they would on it
    // (gotoAndStop is a jump and a stop), even when the jump removed the one that asked.
    while (i + 1 < deferred_.size() && deferred_[i + 1].from == d.from && *alive &&
           deferred_[i + 1].action->target == d.action->target) {
      ++i;
      landed = perform(*t, *deferred_[i].action) || landed;
    }
    if (landed && *alive) runActions(*t);
  }
  deferred_.clear();
}

void DisplayList::tick(TimelineState& s, int nesting) {
  for (auto& [depth, o] : s.list)
    if (o.sprite) tick(*o.sprite, nesting + 1);
  if (!s.timeline) return;
  const int count = static_cast<int>(s.timeline->frames.size());
  if (!s.playing || count <= 1) return;
  gotoFrame(s, s.frame + 1 >= count ? 0 : s.frame + 1, nesting);
  runActions(s);
}

}  // namespace swf
