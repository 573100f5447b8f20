// The buttons of a playing movie under the pointer: which one the pointer is over or has pressed, the state each
// shows, and the actions they run on those changes.
#pragma once

#include <QPointF>
#include <QTransform>
#include <cstdint>
#include <optional>

#include "display_list.h"
#include "render.h"
#include "swf.h"

namespace swf {

class Buttons {
 public:
  Buttons(const Movie& movie, const RenderCache& cache, DisplayList& list)
      : movie_(&movie), cache_(&cache), list_(&list) {}
  // Nothing under the pointer, nothing pressed (a new start).
  void reset();
  // A pointer event at `pt`, in movie twips (none where the pointer is not over the movie, or it left). A button
  // shows its over state while the pointer is over its hit area and its down state while pressed there, and runs
  // its actions (on the timeline that holds it) on those changes; actions aimed elsewhere wait in the display
  // list's queue.
  void pointer(PointerEvent event, std::optional<QPointF> pt);

 private:
  struct Hit {
    DisplayObject* button = nullptr;
    TimelineState* owner = nullptr;  // the timeline the button's actions act on
  };
  bool hitsCharacter(const CharacterRef* ref, const TimelineState* sprite, const QTransform& t, const QPointF& pt,
                     int nesting) const;
  bool hitsRecord(const ButtonRecord& rec, const QTransform& t, const QPointF& pt, int nesting) const;
  Hit buttonAt(TimelineState& s, const QTransform& t, const QPointF& pt, int nesting);
  DisplayObject* byUid(TimelineState& s, uint64_t uid, TimelineState** owner, int nesting);
  void setButtonState(uint64_t uid, uint8_t state, uint16_t condition);
  void release(uint64_t under);
  void followPressed(uint64_t under);

  const Movie* movie_;
  const RenderCache* cache_;
  DisplayList* list_;
  // The button under the pointer and the one pressed, by uid.
  uint64_t hovered_ = 0, pressed_ = 0;
};

}  // namespace swf
