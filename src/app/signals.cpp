#include "app/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace app {

namespace {

int pipeFds[2] = {-1, -1};
bool terminating = false;

// Async-signal-safe: one write, errno kept.
extern "C" void onSignal(int sig) {
  const int saved = errno;
  const char byte = char(sig);
  [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
  errno = saved;
}

// Leaves the process at once, without unwinding: only when a box that cannot be left keeps coming back.
[[noreturn]] void endNow() {
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(0);
}

// Closes every open modal window, the innermost first; each close ends that window's nested event loop.
void closeModalWindows() {
  for (int guard = 0; guard < 16; ++guard) {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return;
    if (auto* dialog = qobject_cast<QDialog*>(w))
      dialog->reject();
    else
      w->close();
    // A window that refuses to close would be found again: give up on it rather than spin.
    if (QApplication::activeModalWidget() == w && w->isVisible()) return;
  }
}

// While the program ends, a modal window that opens anyway belongs to code that cannot be unwound (the name
// box asked again after a refusal): its event loop would return at once and the box would come back for ever.
class LateModalGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (terminating && e->type() == QEvent::Show && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow() && w->isModal()) endNow();
    }
    return false;
  }
};

void terminate() {
  if (terminating) return;
  terminating = true;
  qApp->installEventFilter(new LateModalGuard(qApp));
  closeModalWindows();
  QCoreApplication::exit(0);
}

}  // namespace

void boxLeftUnanswered() {
  if (terminating) endNow();
}

void installTerminationHandling(QApplication& app) {
  if (pipeFds[0] >= 0) return;
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipeFds[0] = pipeFds[1] = -1;
    return;
  }
  auto* notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
    char buffer[16];
    while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
    terminate();
  });

  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

}  // namespace app
