#pragma once

#include "ui/key_repeat.h"

namespace app {

// The keyboard auto-repeat delay and rate the user has set: X11's keyboard settings (XKB) when the program runs on
// X11, otherwise the rate Qt knows for the platform with the common delay.
ui::RepeatRate platformRepeatRate();

// Asks the window system to repeat a held key as key-downs alone, as a held key repeats on Windows. X11 sends
// otherwise a key-up and a key-down for every repeat, and Qt tells the repeated key-up from a real one only when
// the key-down that follows it has already arrived: now and then a key-up of a held key reaches the screen, and
// every repeat wakes the program twice. True when the window system does so.
bool repeatKeyDownsAlone();

}  // namespace app
