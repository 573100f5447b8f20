// Inside a Player: the parts of a playing movie, each in a file of its own.
#pragma once

#include <memory>

#include "buttons.h"
#include "damage.h"
#include "display_list.h"
#include "render.h"
#include "survey.h"
#include "swf.h"

namespace swf {

struct Player::Impl {
  Impl(std::shared_ptr<const Movie> m, std::shared_ptr<const RenderCache> c);
  // Frame 0 again, everything to be drawn anew.
  void start();

  std::shared_ptr<const Movie> movie;
  std::shared_ptr<const RenderCache> cache;
  Survey survey;
  Bounds bounds;
  DisplayList list;
  Damage damage;
  Buttons buttons;
  Quality quality = Quality::High;
  // Names this start of this player for the painters that draw it: what they learnt of one drawing holds until
  // it changes.
  uint64_t drawing = 0;
};

}  // namespace swf
