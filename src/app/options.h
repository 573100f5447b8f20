#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace app {

// What the command line asks of the program.
struct Options {
  bool fullScreen = false;
  bool captions = true;  // the narration's captions on the story and instructions screens
  bool sounds = true;    // the game's sound effects
};

// The program ends at once: with what to print on standard output and standard error, and its exit code.
struct EarlyExit {
  int code = 0;
  QString out{}, err{};
};

// Reads the program's arguments (the program's name first), passing over Qt's own options (-platform, -display,
// ...), so that they can be read before the display is opened. When the program should end at once, returns how:
// help asked for prints the help and exits with 0, a wrong argument prints what is wrong and exits with 2.
std::optional<EarlyExit> readOptions(const QStringList& arguments, Options& options);

}  // namespace app
