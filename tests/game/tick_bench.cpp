// One movement tick with all 21 slots in play, and one clock tick, with and without a window to repaint; and one
// beat of the game as a window shows it (four ticks and the picture of what they moved), in a window and full screen
// on a 1920 x 1080 screen.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryFile>

#include "game/frmOyun.h"
#include "screens/art.h"
#include "support/painting.h"
#include "support/test_program.h"
#include "ui/view.h"

namespace {

struct Setup : testing_support::TestProgram {
  explicit Setup(bool windows, bool fullScreen = false) : TestProgram(windows ? &views : nullptr) {
    views.setFullScreen(fullScreen);
    show("frmOyun");
    auto& g = game();
    g.get<ui::Timer>("tmrHareket").setEnabled(false);
    g.get<ui::Timer>("tmrSec").setEnabled(false);
    for (int16_t i = 6; i <= 20; ++i) g.loadElement("imgCop", i).ZOrder(0);
    g.copSayisi = 20;
    // Pieces spread over the field, far from the child so that none is caught or missed while measuring.
    for (int16_t i = 0; i <= 20; ++i) {
      ui::Control& slot = g.control("imgCop", i);
      slot.setPicture(g.control("imgMetal").picture());
      slot.move(float(i % 2 ? 100 + 200 * i : 6000 + 150 * i), float(100 + 150 * i));
      slot.setVisible(true);
      g.copHizi[size_t(i)] = int16_t(5 + i % 7);
    }
    QCoreApplication::processEvents();
  }
  game::FrmOyun& game() { return program->form<game::FrmOyun>("frmOyun"); }
  void rewind() {
    for (int16_t i = 0; i <= 20; ++i) game().control("imgCop", i).setTop(float(100 + 150 * i));
  }
  static inline ui::WidgetViews views;
};

void MovementTick(benchmark::State& state) {
  Setup s(state.range(0) != 0);
  int n = 0;
  for (auto _ : state) {
    s.game().tmrHareket_Timer();
    if (++n == 50) {  // keep the pieces above the child
      state.PauseTiming();
      s.rewind();
      if (state.range(0)) QCoreApplication::processEvents();
      n = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(MovementTick)->Arg(0)->Arg(1)->ArgName("window");

void ClockTick(benchmark::State& state) {
  Setup s(false);
  for (auto _ : state) {
    s.game().hizSayaci = 0;  // no speed-ups: they would grow the state
    s.game().tmrSec_Timer();
  }
}
BENCHMARK(ClockTick);

void BeatPainted(benchmark::State& state) {
  Setup s(true, state.range(0) != 0);
  s.game().view()->setMoviesRunning(false);
  testing_support::settle();
  int n = 0;
  for (auto _ : state) {
    for (int tick = 0; tick < 4; ++tick) s.program->event([&] { s.game().tmrHareket_Timer(); });
    testing_support::settle();
    if (++n == 12) {  // keep the pieces above the child
      state.PauseTiming();
      s.rewind();
      testing_support::settle();
      n = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BeatPainted)->Arg(0)->Arg(1)->ArgName("fullScreen");

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform with a screen of a classroom's monitor, for full screen.
  QTemporaryFile config;
  if (!config.open()) return 1;
  config.write(R"({"screens": [{"name": "monitor", "width": 1920, "height": 1080}]})");
  config.flush();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
  QApplication app(argc, argv);
  screens::installArt();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
