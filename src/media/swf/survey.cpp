#include "survey.h"

#include <numeric>
#include <variant>
#include <vector>

namespace swf {

namespace {

bool withActions(const Timeline& t) {
  for (const Frame& f : t.frames)
    if (!f.actions.empty()) return true;
  return false;
}

// Whether a timeline's later frames change its display list.
bool changesItself(const Timeline& t) {
  for (size_t i = 1; i < t.frames.size(); ++i)
    if (!t.frames[i].commands.empty()) return true;
  return false;
}

// For each timeline (the sprites by index, then the main timeline), whether it or a sprite it places on its first
// frame, and so on down, changes by itself. Worked backwards from the timelines that change, each placement
// followed once, so a chain of sprites placing each other costs as much as its length.
std::vector<bool> changingTimelines(const Movie& movie) {
  const size_t count = movie.sprites.size() + 1;
  auto timelineAt = [&](size_t i) -> const Timeline& {
    return i < movie.sprites.size() ? movie.sprites[i].timeline : movie.timeline;
  };
  std::vector<std::vector<uint32_t>> placedBy(count);
  for (size_t i = 0; i < count; ++i) {
    const Timeline& t = timelineAt(i);
    if (t.frames.empty()) continue;
    for (const Command& cmd : t.frames[0].commands) {
      const auto* p = std::get_if<PlaceCommand>(&cmd);
      const CharacterRef* ref = p && p->character ? movie.find(*p->character) : nullptr;
      if (ref && ref->kind == CharacterKind::Sprite) placedBy[ref->index].push_back(static_cast<uint32_t>(i));
    }
  }
  std::vector<bool> changes(count, false);
  std::vector<uint32_t> work;
  for (size_t i = 0; i < count; ++i)
    if (changesItself(timelineAt(i))) {
      changes[i] = true;
      work.push_back(static_cast<uint32_t>(i));
    }
  while (!work.empty()) {
    const uint32_t child = work.back();
    work.pop_back();
    for (uint32_t parent : placedBy[child])
      if (!changes[parent]) {
        changes[parent] = true;
        work.push_back(parent);
      }
  }
  return changes;
}

// The state repeats, after the first pass of the main timeline, with the least common multiple of all timeline
// lengths; a seek far ahead need not play every frame. Actions can stop or jump, and then it need not repeat at all.
int64_t repeatPeriod(const Movie& movie) {
  constexpr int64_t kMaxPeriod = 1 << 20;
  int64_t p = static_cast<int64_t>(movie.timeline.frames.size());
  for (const Sprite& sp : movie.sprites) {
    p = std::lcm(p, static_cast<int64_t>(sp.timeline.frames.size()));
    if (p > kMaxPeriod) return 0;
  }
  return p;
}

}  // namespace

Survey::Survey(const Movie& movie) {
  hasActions = withActions(movie.timeline);
  for (const Sprite& sp : movie.sprites) hasActions = hasActions || withActions(sp.timeline);
  for (const Button& b : movie.buttons) hasActions = hasActions || !b.actions.empty();
  const std::vector<bool> changes = changingTimelines(movie);
  if (changes.back()) changing.insert(&movie.timeline);
  for (size_t i = 0; i < movie.sprites.size(); ++i)
    if (changes[i] || withActions(movie.sprites[i].timeline)) changing.insert(&movie.sprites[i].timeline);
  // Sprites only count where placed: through the main timeline's own answer.
  animates = !movie.buttons.empty() || changes.back();
  period = hasActions ? 0 : repeatPeriod(movie);
}

bool Survey::moving(const TimelineState& s) const {
  if (s.timeline && s.playing && s.timeline->frames.size() > 1 && changing.count(s.timeline)) return true;
  for (const auto& [depth, o] : s.list)
    if (o.sprite && moving(*o.sprite)) return true;
  return false;
}

}  // namespace swf
