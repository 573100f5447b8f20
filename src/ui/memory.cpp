/*
 * Has glibc trim its heap from a zero timer on the event loop; requests made before it fires share
 * one trim.
 */
#include "ui/memory.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ui {

void giveBackFreeMemorySoon() {
#if defined(__GLIBC__)
  static bool asked = false;
  if (asked || !QCoreApplication::instance()) return;
  asked = true;
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    asked = false;
    malloc_trim(0);
  });
#endif
}

}  // namespace ui
