// tarvelo-bench: the game as the real program runs it (same windows, timers, movies and boxes), opened straight
// on the game screen in its heaviest state, for the performance figures of run-bench.py.
//
//   tarvelo-bench [--menu] [--seconds N] [--slots K] [--no-refill] [--fullscreen]
//
// Game mode (the default): the game screen opens at once with K + 1 slots (default 21, the most a game reaches,
// after its 15th speed-up) and the speeds of that moment. Every movement tick refills at most one free slot, so
// all slots stay in play, staggered; hearts are not lost (the misses of a tick are forgiven), so the game never
// ends. Each movement tick is counted through a handler wrapped around the screen's own tmrHareket handler.
// With --seconds N the program prints the ticks counted over N seconds from the first one and ends.
// --menu: only the main menu, like the real program. --fullscreen: every window in full screen.
// --key-cost N: what an arrow key costs through the real window, the game's timers held and its movies still: N key
// presses and releases (the child stepping right and left, 8 steps each way, from its start), then N key-downs
// repeated by a held key; each is shown before the next. Prints the median CPU time of the process for each, in
// microseconds ("pair US repeat US"), and ends.

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "app/desktop.h"
#include "app/process.h"
#include "app/signals.h"
#include "game/frmOyun.h"
#include "screens/art.h"
#include "screens/screens.h"
#include "ui/view.h"

namespace {

double cpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
}

// Delivers what the window was given until it is painted.
void showNow(const ui::ScreenView& v) {
  while (v.framePending()) QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

void sendKey(ui::ScreenView& v, QEvent::Type type, int key, bool repeated) {
  QKeyEvent e(type, key, Qt::NoModifier, QString(), repeated);
  QApplication::sendEvent(&v, &e);
  showNow(v);
}

// The median CPU time of `n` arrow keys, in microseconds: each a press and its release, or (`held`) a key-down
// repeated by a held key after the first.
double keyCost(ui::ScreenView& v, int n, bool held) {
  std::vector<double> us;
  for (int i = 0; i < n; ++i) {
    const int key = (i / 8) % 2 ? Qt::Key_Left : Qt::Key_Right;
    const double start = cpuMicroseconds();
    sendKey(v, QEvent::KeyPress, key, held && i % 8 != 0);
    if (!held || i % 8 == 7) sendKey(v, QEvent::KeyRelease, key, false);
    us.push_back(cpuMicroseconds() - start);
  }
  std::sort(us.begin(), us.end());
  return us.empty() ? 0 : us[us.size() / 2];
}

struct Options {
  bool menuOnly = false, refill = true, fullScreen = false;
  int seconds = 0, highest = 20, keys = 0;
};

Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--menu"))
      o.menuOnly = true;
    else if (!std::strcmp(argv[i], "--fullscreen"))
      o.fullScreen = true;
    else if (!std::strcmp(argv[i], "--no-refill"))
      o.refill = false;
    else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
      o.seconds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--slots") && i + 1 < argc)
      o.highest = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--key-cost") && i + 1 < argc)
      o.keys = std::atoi(argv[++i]);
  }
  o.highest = std::clamp(o.highest, 5, 20);
  return o;
}

// The game opened from the menu, at the speeds after 15 speed-ups and with slots up to `highest`.
game::FrmOyun& openHeaviestGame(ui::Program& program, int highest) {
  program.event([&] {
    ui::Screen& menu = program.screen("frmMain");
    menu.raiseClick(menu.control("imgButton", 4));
  });
  auto& g = program.form<game::FrmOyun>("frmOyun");
  program.event([&] {
    g.hizMetal = 20;
    g.hizCam = 25;
    g.hizKagit = 30;
    g.hizPlastik = 35;
    g.hizAtik = 40;
    g.hizCan = 42;
    g.hizYavas = 45;
    const auto last = int16_t(highest);
    for (auto i = int16_t(g.copSayisi + 1); i <= last; ++i) g.loadElement("imgCop", i).ZOrder(0);
    g.copSayisi = last;
  });
  return g;
}

// --key-cost: the game's timers held and its movies still, once its window is shown.
void printKeyCost(game::FrmOyun& g, int keys) {
  for (const char* timer : {"tmrHareket", "tmrSec"}) g.get<ui::Timer>(timer).setEnabled(false);
  ui::ScreenView& v = *g.view();
  v.setMoviesRunning(false);
  while (!v.windowHandle() || !v.windowHandle()->isExposed())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  showNow(v);
  keyCost(v, 16, false);  // the first loop of each movie draws the frames it keeps
  const double pair = keyCost(v, keys, false);
  const double repeat = keyCost(v, keys, true);
  std::printf("pair %.1f repeat %.1f\n", pair, repeat);
}

struct TickCount {
  long long ticks = 0;
  QElapsedTimer clock;  // from the first tick
};

// Counts the movement ticks; hearts are not lost and (with `refill`) a free slot is refilled each tick.
void countTicks(game::FrmOyun& g, bool refill, TickCount* count) {
  auto tick = g.on("tmrHareket").Timer;
  g.on("tmrHareket").Timer = [&g, refill, count, tick] {
    if (count->ticks++ == 0) count->clock.start();
    g.kacanSayisi = 0;
    tick();
    const auto& full = g.control("imgKalpC").picture();
    const auto& first = g.control("imgKalp", 1).picture();
    if (full && first && first->Handle() != full->Handle()) g.canDegistir(game::FrmOyun::kCanGelir);
    if (!refill) return;
    for (int16_t i = 0; i <= g.copSayisi; ++i) {
      if (!g.control("imgCop", i).Visible()) {
        g.copBirak(uint8_t(i));
        break;
      }
    }
  };
}

// Prints the ticks counted over `seconds` from the first one, and ends the program.
void reportAfter(QApplication& app, int seconds, const TickCount* count) {
  auto* check = new QTimer(&app);
  QObject::connect(check, &QTimer::timeout, [seconds, count] {
    if (count->ticks == 0 || count->clock.elapsed() < seconds * 1000LL) return;
    const double s = double(count->clock.nsecsElapsed()) * 1e-9;
    std::printf("ticks %lld seconds %.3f rate %.3f\n", count->ticks - 1, s, double(count->ticks - 1) / s);
    std::fflush(stdout);
    QCoreApplication::exit(0);
  });
  check->start(5);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parseOptions(argc, argv);
  app::prepareProcess(app::Display::Windows, options.fullScreen);
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  app::installTerminationHandling(app);
  screens::installArt();

  app::Desktop desktop(QCoreApplication::applicationDirPath());
  desktop.views.setFullScreen(options.fullScreen);
  screens::Screens screens;
  ui::Program program(desktop.services, screens.factory());
  program.start();

  TickCount count;
  if (!options.menuOnly) {
    game::FrmOyun& g = openHeaviestGame(program, options.highest);
    if (options.keys > 0) {
      printKeyCost(g, options.keys);
      return 0;
    }
    countTicks(g, options.refill, &count);
    if (options.seconds > 0) reportAfter(app, options.seconds, &count);
  }
  return app.exec();
}
