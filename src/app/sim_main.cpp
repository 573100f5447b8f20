// tarvelo-sim: runs the game's screens from a script on standard input, without a display.
//   tarvelo-sim --folder DIR < script.txt

#include <QGuiApplication>
#include <cstdio>
#include <iostream>

#include "app/process.h"
#include "app/runner.h"
#include "screens/art.h"

int main(int argc, char** argv) {
  QString folder;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--folder" && i + 1 < argc) folder = QString::fromLocal8Bit(argv[++i]);
  }
  if (folder.isEmpty()) {
    std::cerr << "usage: tarvelo-sim --folder DIR < script\n";
    return 2;
  }
  app::prepareProcess(app::Display::None);
  QGuiApplication app(argc, argv);
  screens::installArt();
  app::Runner runner(folder);
  std::ios::sync_with_stdio(false);
  return runner.run(std::cin, {.out = std::cout, .err = std::cerr});
}
