// Frame actions out of action bytes (DoAction, button actions): the player runs stop,
// play, next and previous frame and the gotos, also as the method calls a Flash compiler
// makes of them (this.stop(), _root.gotoAndPlay(5), _parent.play()), on the timeline they
// name. A small evaluator follows pushed values, variables, registers and branches whose
// conditions it can know; every other action is stepped over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model.h"

namespace swf {

// Reads action records up to the end flag or the end of the bytes. Never fails: what
// cannot be read or is not a simple frame action is left out. Each record followed, and
// each list even when empty, takes a step from `steps` (the movie's allowance for all its
// lists); with none left nothing more is read.
std::vector<FrameAction> readActions(const uint8_t* data, size_t size, int64_t& steps);

}  // namespace swf
