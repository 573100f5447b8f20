// Writes the hostile movies at full size into a folder, one file a kind, for measuring how the player bears them
// (tests/media/swf/measure-hostile.sh runs swf2png on each).
//
//   swf_hostile_movies OUTDIR
#include <QDir>
#include <QFile>
#include <cstdio>

#include "hostile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: swf_hostile_movies OUTDIR\n");
    return 2;
  }
  namespace h = swftest::hostile;
  const struct {
    const char* name;
    QByteArray (*make)();
  } kinds[] = {
      {"zigzag-100k", [] { return h::zigzag(100'000); }},
      // Few edges, but each row of the frame crossed by all of them: the rasteriser's cells of a row are many.
      {"zigzag-2000", [] { return h::zigzag(2'000); }},
      {"spokes-10k", [] { return h::spokes(10'000); }},
      {"edges-1M", [] { return h::zigzag(1'000'000); }},
      {"spokes-200k", [] { return h::spokes(200'000); }},
      // A glyph of 100,000 edges copied 10,000 times: a billion edges if every copy were drawn.
      {"edittext-100k-glyph-x10000", [] { return h::editTextOfGlyph(100'000, 10'000); }},
      // As many such fields as the movie's items allow (each 200,000 edges): 3 M edges built, the movie's budget.
      {"edittext-100k-glyph-17x10000", [] { return h::editTextOfGlyph(99'000, 10'000, 17); }},
      // 3 M characters in the system's font, each laid out and drawn as an outline.
      {"edittext-device-300x10000", [] { return h::deviceEditTexts(300, 10'000); }},
      // As many as the movie's items allow (each 210,000).
      {"edittext-device-19x10000", [] { return h::deviceEditTexts(19, 10'000); }},
      // Morph shapes of 200,000 edges each (built again at every ratio), 2.4 M edges: reading stops at the 1 M edges
      // all the morph shapes of a movie may have, the third and later ones drawing nothing.
      {"morphs-6x200k", [] { return h::morphs(6, 200'000); }},
      {"filtered-100x3", [] { return h::filtered(100, 1); }},
      {"filters-255", [] { return h::filtered(1, 85); }},
      {"lossless-60x64MiB", [] { return h::losslessBitmaps(60, 8192, 2047); }},
      {"jpegs-200x8192x2047", [] { return h::declaredJpegs(200, 8192, 2047); }},
      // Just under the largest bitmap decoded (32 MiB).
      {"lossless-60x32MiB", [] { return h::losslessBitmaps(60, 8192, 1023); }},
      {"jpegs-200x8192x1023", [] { return h::declaredJpegs(200, 8192, 1023); }},
      {"doaction-1.5M", [] { return h::actionFlood(1'500'000); }},
      {"sprites-65000-deep", [] { return h::spriteChain(65'000); }},
      {"sprites-10000-deep", [] { return h::spriteChain(10'000); }},
      // 1.3 G objects if every one were placed.
      {"sprite-65000-objects-x20000", [] { return h::spriteCrowd(65'000, 20'000, 20); }},
  };
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  for (const auto& k : kinds) {
    QFile f(QString::fromLocal8Bit(argv[1]) + "/" + k.name + ".swf");
    if (!f.open(QIODevice::WriteOnly) || f.write(k.make()) < 0) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
      return 1;
    }
    std::printf("%s\n", qPrintable(f.fileName()));
  }
  return 0;
}
