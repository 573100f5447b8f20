// What a movie can do over time, worked out once when it is loaded: whether anything in it can ever change, which
// timelines change by themselves, and after how many frames its whole state repeats.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "display_list.h"
#include "model.h"

namespace swf {

struct Survey {
  explicit Survey(const Movie& movie);

  bool animates = false;    // some frame can change the picture, or there is a button
  bool hasActions = false;  // some frame or button runs actions: the state need not repeat
  // Frames after which the whole state repeats (after the first loop), 0 if unknown.
  int64_t period = 0;
  // Timelines that change by themselves as they play: their later frames, or sprites placed on their first
  // frame, change the display list, or their frames run actions.
  std::unordered_set<const Timeline*> changing;

  // True while some timeline on the display list can still change by itself.
  bool moving(const TimelineState& s) const;
};

}  // namespace swf
