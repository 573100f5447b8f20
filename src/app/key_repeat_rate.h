#pragma once

#include "ui/key_repeat.h"

namespace app {

// The keyboard auto-repeat delay and rate the user has set: X11's keyboard settings (XKB) when the program runs on
// X11, otherwise the rate Qt knows for the platform with the common delay.
ui::RepeatRate platformRepeatRate();

}  // namespace app
