/*
 * Finds the button under a point and turns pointer events into button states and actions.
 * pointer() searches the live display list through buttonAt(), keeps just the uid of what it
 * finds, and passes the change on to release(), followPressed() or setButtonState(). Uids are
 * carried from one change to the next instead of pointers, because actions run in between can jump
 * a timeline and remove the object. byUid() therefore looks the button up anew for each change,
 * and uid 0 stands for no button.
 */
#include "buttons.h"

#include <memory>
#include <variant>

namespace swf {

void Buttons::reset() { hovered_ = pressed_ = 0; }

bool Buttons::hitsCharacter(const CharacterRef* ref, const TimelineState* sprite, const QTransform& t,
                            const QPointF& pt, int nesting) const {
  if (!ref || nesting > kMaxNesting) return false;
  if (ref->kind != CharacterKind::Sprite && ref->kind != CharacterKind::Button) {
    // Shapes, morph shapes and texts: a text's glyphs are its hit area.
    bool invertible = false;
    // `t` leads from character space to movie twips, so the point goes back through its inverse to
    // meet the untransformed paths. A matrix that flattens the character to a line or a dot has no
    // inverse, and nothing is hit.
    const QPointF local = t.inverted(&invertible).map(pt);
    if (!invertible) return false;
    const std::shared_ptr<const ShapeGeometry> geometry = cache_->geometry(*ref);
    if (!geometry) return false;
    for (const GroupGeometry& g : geometry->groups) {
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

// Whether one hit record of a button, drawn with `t`, covers `pt`. A sprite as hit area counts with the shapes its
// first frame places.
bool Buttons::hitsRecord(const ButtonRecord& rec, const QTransform& t, const QPointF& pt, int nesting) const {
  const CharacterRef* ref = movie_->find(rec.character);
  if (!ref || ref->kind == CharacterKind::Button) return false;
  std::unique_ptr<TimelineState> scratch;
  if (ref->kind == CharacterKind::Sprite) {
    scratch = std::make_unique<TimelineState>();
    // Reading the commands instead of making an instance keeps a hit test from using up uids or
    // running actions. Containers inside the sprite are left out, so the search ends one level
    // down.
    for (const Command& cmd : movie_->sprites[ref->index].timeline.frames[0].commands)
      if (const auto* p = std::get_if<PlaceCommand>(&cmd); p && p->character && !p->move) {
        DisplayObject child;
        child.at.character = *p->character;
        child.at.matrix = p->matrix.value_or(Matrix{});
        child.ref = movie_->find(*p->character);
        if (child.ref && !child.isContainer()) scratch->list[p->depth] = std::move(child);
      }
  }
  return hitsCharacter(ref, scratch.get(), toQTransform(rec.matrix) * t, pt, nesting + 1);
}

// The topmost button under `pt` (movie twips).
Buttons::Hit Buttons::buttonAt(TimelineState& s, const QTransform& t, const QPointF& pt, int nesting) {
  if (nesting > kMaxNesting) return {};
  // The list is ordered by depth, so walking it backwards meets the topmost object first and the
  // first hit can be returned.
  for (auto it = s.list.rbegin(); it != s.list.rend(); ++it) {
    DisplayObject& o = it->second;
    if (!o.ref || !o.at.visible || o.at.clipDepth) continue;
    const QTransform here = toQTransform(o.at.matrix) * t;
    if (o.ref->kind == CharacterKind::Button) {
      for (const ButtonRecord& rec : movie_->buttons[o.ref->index].records)
        if ((rec.states & ButtonRecord::Hit) && hitsRecord(rec, here, pt, nesting)) return {&o, &s};
    } else if (o.sprite) {
      Hit h = buttonAt(*o.sprite, here, pt, nesting + 1);
      if (h.button) return h;
    }
  }
  return {};
}

DisplayObject* Buttons::byUid(TimelineState& s, uint64_t uid, TimelineState** owner, int nesting) {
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

// Shows `state` on the button and runs the actions whose conditions include `condition`; a uid no
// longer on the list is ignored.
void Buttons::setButtonState(uint64_t uid, uint8_t state, uint16_t condition) {
  TimelineState* owner = nullptr;
  DisplayObject* b = byUid(list_->root(), uid, &owner, 0);
  if (!b || !b->ref || b->ref->kind != CharacterKind::Button) return;
  const Button& def = movie_->buttons[b->ref->index];
  if (b->buttonState != state && b->sprite) {
    b->buttonState = state;
    list_->buildButtonState(*b->sprite, def, state, 0);
  }
  if (!condition) return;
  // A jump in these actions may remove the button itself, so `b` must not be used from here on.
  // `owner` stays, because execute() puts off actions aimed at other timelines.
  for (const ButtonAction& a : def.actions)
    if (a.conditions & condition) list_->execute(*owner, a.actions);
}

void Buttons::release(uint64_t under) {
  if (!pressed_) return;
  const uint64_t p = pressed_;
  // Cleared first, so that pointer() goes on to its hover branch after a release.
  pressed_ = 0;
  if (under == p)
    setButtonState(p, ButtonRecord::Over, ButtonAction::OverDownToOverUp);
  else
    setButtonState(p, ButtonRecord::Up, ButtonAction::OutDownToIdle);
}

// While pressed the button is down over it and up elsewhere.
void Buttons::followPressed(uint64_t under) {
  TimelineState* owner = nullptr;
  DisplayObject* b = byUid(list_->root(), pressed_, &owner, 0);
  // An action or a later frame has removed the pressed button, so the press ends without a
  // transition.
  if (!b) {
    pressed_ = 0;
  } else if (under == pressed_ && b->buttonState != ButtonRecord::Down) {
    setButtonState(pressed_, ButtonRecord::Down, ButtonAction::OutDownToOverDown);
  } else if (under != pressed_ && b->buttonState == ButtonRecord::Down) {
    setButtonState(pressed_, ButtonRecord::Up, ButtonAction::OverDownToOutDown);
  }
}

void Buttons::pointer(PointerEvent event, std::optional<QPointF> pt) {
  uint64_t under = 0;
  if (pt && event != PointerEvent::Leave) {
    Hit h = buttonAt(list_->root(), QTransform(), *pt, 0);
    if (h.button) under = h.button->uid;
  }
  if (event == PointerEvent::Down && under) {
    pressed_ = under;
    setButtonState(under, ButtonRecord::Down, ButtonAction::OverUpToOverDown);
  } else if (event == PointerEvent::Up || event == PointerEvent::Leave) {
    release(under);
  }
  if (pressed_) {
    followPressed(under);
  } else if (under != hovered_) {
    // The old button is left before the new one is entered: moving from uid 5 to uid 9 runs
    // OverUpToIdle on 5, then IdleToOverUp on 9. During a press this branch is skipped, so other
    // buttons don't react.
    if (hovered_) setButtonState(hovered_, ButtonRecord::Up, ButtonAction::OverUpToIdle);
    if (under) setButtonState(under, ButtonRecord::Over, ButtonAction::IdleToOverUp);
  }
  hovered_ = under;
}

}  // namespace swf
