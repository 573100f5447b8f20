#pragma once

#include <QAbstractNativeEventFilter>
#include <array>
#include <cstdint>
#include <memory>

namespace app {

// On X11, hands the arrow keys (pressed without Shift, Control, Alt, Super or AltGr) straight from the display
// connection to the window that has the keyboard, as Qt would deliver them, rather than through Qt's round of the
// window system's event queue. A child plays with a held arrow key, 25 key-downs a second or more: Qt's round costs
// every key-down a second wake-up of the program (its queue of window system events), a property written to the
// display server (the time of the last user action, for the window manager's focus rules; under a window manager on
// a window of its own) and another wake-up for the server's answer to it, where the key itself needs one. That time
// is still written by every other key and click. True when installed.
bool deliverArrowKeysDirectly();

// The filter that does it, for the keys (X11 key codes) of the left, right, up and down arrows; a code of 0 is no
// key. Null where the program is built without X11.
std::unique_ptr<QAbstractNativeEventFilter> arrowKeyFilter(std::array<uint8_t, 4> keycodes);

}  // namespace app
