// For tests that paint real windows: waiting until the windows have drawn what they were given, and a record of
// the paints a widget receives.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ui/view.h"

namespace testing_support {

// Lets every shown window draw everything it has been given: waits until each is on screen and has handed the
// changes it gathered for the display frame to Qt, then delivers the paints they cause. No fixed wait: a busy
// machine only makes it take longer.
inline void settle() {
  auto handedOver = [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      const auto* view = dynamic_cast<const ui::ScreenView*>(w);
      if (view && view->isVisible() &&
          (!view->windowHandle() || !view->windowHandle()->isExposed() || view->framePending()))
        return false;
    }
    return true;
  };
  while (!handedOver()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// Delivers events until `done()` holds, as it will once a timer of the program has fired: a movie's clock, say.
// Gives up after `ms` milliseconds so that a fault fails the test instead of hanging it; returns whether it held.
template <class Condition>
bool waitUntil(Condition done, int ms = 10000) {
  QTimer wake;
  wake.start(50);  // wakes the wait below when nothing else happens, so that the deadline is seen
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}

// Gathers the regions of the paint events of the widget it filters.
struct PaintSpy : QObject {
  QRegion painted;
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      painted += static_cast<QPaintEvent*>(e)->region();
      ++paints;
    }
    return false;
  }
};

}  // namespace testing_support
