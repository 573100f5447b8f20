#pragma once

// What the program asks of X11 where it runs there. The build sets TARVELO_HAVE_X11 where Xlib with XKB is
// installed; it stays set only where Qt itself speaks X11 (its xcb platform).

#include <QtGui/qguiapplication_platform.h>

#include <QGuiApplication>

#if defined(TARVELO_HAVE_X11) && !QT_CONFIG(xcb)
#undef TARVELO_HAVE_X11
#endif

namespace app {

// The Xlib display (a `Display*`) of the application's connection; null where the program does not run on X11 or
// was built without it.
inline void* x11Display() {
#ifdef TARVELO_HAVE_X11
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
#else
  return nullptr;
#endif
}

}  // namespace app
