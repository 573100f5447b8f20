// One movement tick with all 21 slots in play, and one clock tick, with and without a window to repaint.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "game/frmOyun.h"
#include "support/test_program.h"
#include "ui/view.h"

namespace {

struct Setup : testing_support::TestProgram {
  explicit Setup(bool windows) : TestProgram(windows ? &views : nullptr) {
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

}  // namespace

TARVELO_GUI_MAIN(QApplication, benchmark::Initialize(&argc, argv); benchmark::RunSpecifiedBenchmarks(); return 0)
