#include "app/arrow_keys.h"

#include <QKeyEvent>
#include <QWindow>

#include "app/x11.h"

#ifdef TARVELO_HAVE_X11
#include <X11/keysym.h>
#include <xcb/xcb.h>
#endif

namespace app {

#ifdef TARVELO_HAVE_X11
namespace {

// The key that bears `keysym` unshifted on the keyboard (Xlib, at the end of the file), 0 if none.
uint8_t keycodeOf(void* display, unsigned long keysym);

constexpr std::array<unsigned long, 4> kArrowSyms{XK_Left, XK_Right, XK_Up, XK_Down};
constexpr std::array<int, 4> kArrowKeys{Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};

class ArrowKeys : public QAbstractNativeEventFilter {
 public:
  explicit ArrowKeys(std::array<uint8_t, 4> keycodes) : keycodes_(keycodes) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & 0x7F;
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
    const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // With a modifier down the key takes Qt's round, for the modifiers Qt reports; Caps Lock and Num Lock do not
    // change an arrow.
    constexpr uint16_t kModifiers =
        XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;
    const int arrow = indexOf(k->detail);
    if (arrow < 0 || (k->state & kModifiers)) return false;
    // Only to the window that has the keyboard, and not while a modal window may have to refuse it.
    QWindow* window = QGuiApplication::focusWindow();
    if (!window || QGuiApplication::modalWindow() || window->winId() != k->event) return false;
    QKeyEvent key(kind == XCB_KEY_PRESS ? QEvent::KeyPress : QEvent::KeyRelease, kArrowKeys[size_t(arrow)],
                  Qt::NoModifier, k->detail, quint32(kArrowSyms[size_t(arrow)]), k->state);
    key.setTimestamp(k->time);
    QCoreApplication::sendEvent(window, &key);
    return true;
  }

 private:
  int indexOf(uint8_t keycode) const {
    for (size_t i = 0; i < keycodes_.size(); ++i)
      if (keycodes_[i] != 0 && keycodes_[i] == keycode) return int(i);
    return -1;
  }

  std::array<uint8_t, 4> keycodes_;
};

}  // namespace
#endif

std::unique_ptr<QAbstractNativeEventFilter> arrowKeyFilter(std::array<uint8_t, 4> keycodes) {
#ifdef TARVELO_HAVE_X11
  return std::make_unique<ArrowKeys>(keycodes);
#else
  (void)keycodes;
  return nullptr;
#endif
}

bool deliverArrowKeysDirectly() {
#ifdef TARVELO_HAVE_X11
  void* display = x11Display();
  if (!display) return false;
  std::array<uint8_t, 4> keycodes{};
  for (size_t i = 0; i < keycodes.size(); ++i) keycodes[i] = keycodeOf(display, kArrowSyms[i]);
  // One filter for the program's life (a second call finds it installed), never destroyed: it would otherwise
  // be, after the application object, with nothing left to take it from.
  static QAbstractNativeEventFilter* const filter = arrowKeyFilter(keycodes).release();
  qGuiApp->installNativeEventFilter(filter);
  return true;
#else
  return false;
#endif
}

}  // namespace app

#ifdef TARVELO_HAVE_X11
// Xlib's headers define words such as KeyPress and None as macros: nothing of the program comes after them.
#include <X11/XKBlib.h>

namespace app {
namespace {
uint8_t keycodeOf(void* display, unsigned long keysym) {
  auto* d = static_cast<::Display*>(display);
  const KeyCode code = XKeysymToKeycode(d, keysym);
  // A key that bears the arrow on another level only (Shift, AltGr) is not taken for the arrow.
  return code != 0 && XkbKeycodeToKeysym(d, code, 0, 0) == keysym ? uint8_t(code) : 0;
}
}  // namespace
}  // namespace app
#endif
