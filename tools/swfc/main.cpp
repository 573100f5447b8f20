// swfc SOURCE.txt -o OUT.swf [--plain | --compress]
// Compiles a movie source (see README.md) into an SWF file.
#include <QFile>
#include <cstdio>

#include "compiler.h"

int main(int argc, char** argv) {
  QString input, output;
  swfc::CompileOptions options;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a == "-o" && i + 1 < argc) {
      output = QString::fromLocal8Bit(argv[++i]);
    } else if (a == "--plain") {
      options.compress = false;
    } else if (a == "--compress") {
      options.compress = true;
    } else if (input.isEmpty() && !a.startsWith(u'-')) {
      input = a;
    } else {
      // An unknown option, a second source or -o without a name clears the input, which leads to
      // the usage text below.
      input.clear();
      break;
    }
  }
  if (input.isEmpty() || output.isEmpty()) {
    std::fprintf(stderr, "usage: swfc SOURCE.txt -o OUT.swf [--plain | --compress]\n");
    return 2;
  }
  QByteArray swf;
  QString error;
  // The movie is complete in memory before the output is opened, so a failed compile leaves an
  // existing file as it was. Exit code 1 means that the compile or the write failed, 2 a wrong
  // command line.
  if (!swfc::compileFile(input, options, swf, &error)) {
    std::fprintf(stderr, "swfc: %s\n", qPrintable(error));
    return 1;
  }
  QFile out(output);
  if (!out.open(QIODevice::WriteOnly) || out.write(swf) != swf.size()) {
    std::fprintf(stderr, "swfc: cannot write %s\n", qPrintable(output));
    return 1;
  }
  return 0;
}
