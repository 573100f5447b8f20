#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace app {

// What the command line asks of the program.
struct Options {
  bool fullScreen = false;
};

// Reads the program's arguments (the program's name first). When the program should end at once (help asked for,
// a wrong argument) the text to print goes to `out` or `err` and the exit code is returned: 0 after help, 2 after
// a wrong argument.
std::optional<int> readOptions(const QStringList& arguments, Options& options, QString& out, QString& err);

}  // namespace app
