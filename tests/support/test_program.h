// A program with its screens for tests and benchmarks: no windows unless asked, random draws from a queue (then a
// fixed SplitMix64 stream), boxes answered at once.
#pragma once

#include <QCoreApplication>
#include <deque>
#include <memory>

#include "screens/screens.h"
#include "ui/fonts.h"
#include "ui/program.h"

namespace testing_support {

class QueueRandom : public ui::Random {
 public:
  void Randomize() override {}
  double Rnd() override {
    ++draws;
    if (queued.empty()) return stream.next();
    const double r = queued.front();
    queued.pop_front();
    return r;
  }
  std::deque<double> queued;
  ui::SplitMix64 stream{1};
  int draws = 0;
};

class AnsweringDialogs : public ui::Dialogs {
 public:
  void message(const QString&, const QString&) override {}
  std::optional<QString> input(const QString&, const QString&) override { return QStringLiteral("Deniz"); }
};

struct TestProgram {
  explicit TestProgram(ui::ViewFactory* views = nullptr, QString folder = QStringLiteral("/nonexistent")) {
    services.folder = std::move(folder);
    services.random = &random;
    services.dialogs = &dialogs;
    services.views = views;
    program = std::make_unique<ui::Program>(services, screens.factory());
  }
  ui::Screen& show(const QString& name) {
    program->event([&] { program->screen(name).Show(); });
    return program->screen(name);
  }
  QueueRandom random;
  AnsweringDialogs dialogs;
  ui::Program::Services services;
  screens::Screens screens;
  std::unique_ptr<ui::Program> program;
};

}  // namespace testing_support

// main() of a test or benchmark executable that needs a GUI application on the offscreen platform.
#define TARVELO_GUI_MAIN(App, run)           \
  int main(int argc, char** argv) {          \
    qputenv("QT_QPA_PLATFORM", "offscreen"); \
    App app(argc, argv);                     \
    ui::installFonts();                      \
    run;                                     \
  }
