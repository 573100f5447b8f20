#pragma once

namespace ui {

// Once the events being handled are over, hands the memory the allocator holds free back to the system: a window
// that closed leaves its pictures and movie frames behind as free space among what stays, which the next screen
// may fill only in part.
void giveBackFreeMemorySoon();

}  // namespace ui
