// A program with its screens for tests and benchmarks: no windows unless asked, random draws from a queue (then a
// fixed SplitMix64 stream), boxes answered at once with the name "Deniz".
#pragma once

#include <QCoreApplication>
#include <memory>

#include "app/scripted.h"
#include "screens/art.h"
#include "screens/screens.h"
#include "ui/program.h"

namespace testing_support {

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
  app::QueuedRandom random{1};
  app::ScriptedBoxes dialogs{QStringLiteral("Deniz")};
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
    screens::installArt();                   \
    run;                                     \
  }
