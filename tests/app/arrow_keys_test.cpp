// Arrow keys taken straight from the X connection reach the window that has the keyboard as the keys Qt would
// deliver; everything else is left to Qt.

#include "app/arrow_keys.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <vector>

namespace {

// X keycodes. The first four are given to the filter in the order left, right, up, down; the
// letter is left out so that it must be refused.
constexpr uint8_t kLeft = 113, kRight = 114, kUp = 111, kDown = 116, kLetterA = 38;

// Both tests share one application, made on first use and never deleted. Qt keeps references to
// `argc` and `argv`, so these are static too and outlive the call.
QGuiApplication& application() {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

// The defaulted comparison covers all four fields, so a key with the right code but a wrong scan
// code or a stray modifier still fails.
struct Key {
  QEvent::Type type;
  int key;
  Qt::KeyboardModifiers modifiers;
  quint32 scanCode;
  bool operator==(const Key&) const = default;
};

// Records the keys that reach the window, in order, without passing them on to QWindow's handlers.
class KeyWindow : public QWindow {
 public:
  std::vector<Key> keys;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    keys.push_back({e->type(), e->key(), e->modifiers(), e->nativeScanCode()});
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    keys.push_back({e->type(), e->key(), e->modifiers(), e->nativeScanCode()});
  }
};

// xcb uses one struct for key presses and releases, so `kind` alone tells them apart. Fields not
// set here are zero.
xcb_key_press_event_t keyEvent(uint8_t kind, uint8_t keycode, uint32_t window, uint16_t state = 0) {
  xcb_key_press_event_t e{};
  e.response_type = kind;
  e.detail = keycode;
  e.event = window;
  e.state = state;
  e.time = 1234;
  return e;
}

TEST(ArrowKeys, ArrowsWithoutModifiersGoStraightToTheWindowWithTheKeyboard) {
  application();
  auto filter = app::arrowKeyFilter({kLeft, kRight, kUp, kDown});
  // A null filter means there is nothing to test in this build.
  if (!filter) GTEST_SKIP() << "built without X11";
  KeyWindow window;
  window.show();
  window.requestActivate();
  // Activation arrives through the event loop, so up to 50 rounds are given to it; the assertion
  // below stops the test if the focus never came.
  for (int i = 0; i < 50 && QGuiApplication::focusWindow() != &window; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(QGuiApplication::focusWindow(), &window);
  const auto id = uint32_t(window.winId());
  // WId may be wider than the 32 bits of an X window id; this checks that the cast above lost
  // nothing.
  ASSERT_EQ(WId(id), window.winId());
  const QByteArray xcb("xcb_generic_event_t");

  struct Case {
    const char* what;
    xcb_key_press_event_t event;
    QByteArray type;
    bool taken;
    Key delivered;
  };
  // A row with `taken` true must be consumed and delivered as the given key. The lock keys do not
  // count as modifiers: Caps Lock and Num Lock leave the arrow taken and are missing from the
  // delivered key, while Shift, Control, Alt or AltGr each leave it to Qt. The type byte is
  // compared without its high bit, so 0x82 is still a press (2).
  const Case cases[] = {
      {"left pressed", keyEvent(XCB_KEY_PRESS, kLeft, id), xcb, true, {QEvent::KeyPress, Qt::Key_Left, {}, kLeft}},
      {"right released",
       keyEvent(XCB_KEY_RELEASE, kRight, id),
       xcb,
       true,
       {QEvent::KeyRelease, Qt::Key_Right, {}, kRight}},
      {"up, sent by the server (its high bit)",
       keyEvent(XCB_KEY_PRESS | 0x80, kUp, id),
       xcb,
       true,
       {QEvent::KeyPress, Qt::Key_Up, {}, kUp}},
      {"down with Caps Lock and Num Lock",
       keyEvent(XCB_KEY_PRESS, kDown, id, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2),
       xcb,
       true,
       {QEvent::KeyPress, Qt::Key_Down, {}, kDown}},
      {"left with Shift", keyEvent(XCB_KEY_PRESS, kLeft, id, XCB_MOD_MASK_SHIFT), xcb, false, {}},
      {"left with Control", keyEvent(XCB_KEY_PRESS, kLeft, id, XCB_MOD_MASK_CONTROL), xcb, false, {}},
      {"left with Alt", keyEvent(XCB_KEY_PRESS, kLeft, id, XCB_MOD_MASK_1), xcb, false, {}},
      {"left with AltGr", keyEvent(XCB_KEY_PRESS, kLeft, id, XCB_MOD_MASK_5), xcb, false, {}},
      {"a letter", keyEvent(XCB_KEY_PRESS, kLetterA, id), xcb, false, {}},
      {"a key of no arrow (code 0)", keyEvent(XCB_KEY_PRESS, 0, id), xcb, false, {}},
      {"another window's key", keyEvent(XCB_KEY_PRESS, kLeft, id + 1), xcb, false, {}},
      {"a button press", keyEvent(XCB_BUTTON_PRESS, kLeft, id), xcb, false, {}},
      {"another platform's message", keyEvent(XCB_KEY_PRESS, kLeft, id), "windows_generic_MSG", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window.keys.clear();
    // The filter takes a pointer to non-const data, so each row is passed as a copy.
    xcb_key_press_event_t event = c.event;
    EXPECT_EQ(filter->nativeEventFilter(c.type, &event, nullptr), c.taken);
    // No event loop runs between the call and this check, so a taken key must be delivered within
    // the call itself. For a refused one the list must stay empty, and the row's empty `delivered`
    // is not looked at.
    EXPECT_EQ(window.keys, c.taken ? std::vector<Key>{c.delivered} : std::vector<Key>{});
  }
}

TEST(ArrowKeys, AModalWindowLeavesTheArrowsToQt) {
  application();
  auto filter = app::arrowKeyFilter({kLeft, kRight, kUp, kDown});
  if (!filter) GTEST_SKIP() << "built without X11";
  KeyWindow window, box;
  window.show();
  window.requestActivate();
  for (int i = 0; i < 50 && QGuiApplication::focusWindow() != &window; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(QGuiApplication::focusWindow(), &window);
  box.setModality(Qt::ApplicationModal);
  box.show();
  for (int i = 0; i < 50 && !QGuiApplication::modalWindow(); ++i) QCoreApplication::processEvents();
  ASSERT_EQ(QGuiApplication::modalWindow(), &box);
  // With no focus window at all, the refusals below could come from the missing focus and would
  // prove nothing about the modal box.
  ASSERT_NE(QGuiApplication::focusWindow(), nullptr);
  // Both windows are tried, so the result does not depend on which of them has the keyboard while
  // the box is open.
  for (QWindow* w : {static_cast<QWindow*>(&window), static_cast<QWindow*>(&box)}) {
    xcb_key_press_event_t event = keyEvent(XCB_KEY_PRESS, kLeft, uint32_t(w->winId()));
    EXPECT_FALSE(filter->nativeEventFilter("xcb_generic_event_t", &event, nullptr));
  }
  EXPECT_TRUE(window.keys.empty() && box.keys.empty());
}

}  // namespace
