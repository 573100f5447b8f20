#include "app/key_repeat_rate.h"

#include <QStyleHints>
#include <algorithm>

#include "app/x11.h"

#ifdef TARVELO_HAVE_X11
// Xlib's headers define words such as KeyPress and None as macros: nothing of the program is included after them.
#include <X11/XKBlib.h>
#endif

namespace app {

namespace {

constexpr int kLongestDelay = 2000, kSlowestInterval = 1000;  // beyond these a setting is taken for nonsense

#ifdef TARVELO_HAVE_X11
bool x11Rate(ui::RepeatRate& rate) {
  auto* display = static_cast<Display*>(x11Display());
  if (!display) return false;
  unsigned int delay = 0, interval = 0;
  if (!XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval)) return false;
  if (delay == 0 || delay > kLongestDelay || interval == 0 || interval > kSlowestInterval) return false;
  rate.delay = int(delay);
  rate.interval = int(interval);
  return true;
}
#endif

}  // namespace

bool repeatKeyDownsAlone() {
#ifdef TARVELO_HAVE_X11
  auto* display = static_cast<Display*>(x11Display());
  Bool supported = False;
  return display && XkbSetDetectableAutoRepeat(display, True, &supported) && supported;
#else
  return false;
#endif
}

ui::RepeatRate platformRepeatRate() {
  ui::RepeatRate rate;
#ifdef TARVELO_HAVE_X11
  if (x11Rate(rate)) return rate;
#endif
  if (qGuiApp) {
    const int perSecond = QGuiApplication::styleHints()->keyboardAutoRepeatRate();
    if (perSecond > 0 && perSecond <= 1000) rate.interval = std::max(1, 1000 / perSecond);
  }
  return rate;
}

}  // namespace app
