// Time to draw one frame: a full-window 640 x 480 movie with about a hundred shapes, a
// bitmap-heavy one, and a small 89 x 89 character movie; plus loading a movie that is
// already cached.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "bytes.h"
#include "compiler.h"
#include "swf.h"

namespace {

// An error in one of the built-in sources ends the whole process through qFatal, so no benchmark
// can go on to time an empty movie.
QByteArray compileOrDie(const QString& source) {
  QByteArray out;
  QString error;
  if (!swfc::compile(source, {}, out, &error)) qFatal("%s", qPrintable(error));
  return out;
}

// 100 layers drawn from a handful of parts with curves, gradients and strokes, each layer
// turning or moving on a 24-frame loop.
QString bigMovieSource() {
  QString s =
      "movie 640 480 rate 12 background #a0d0ff\n"
      "gradient sky linear 0 0 0 480 0:#3070e0 1:#c0e0ff\n"
      "gradient sun radial 0 0 30 focal -10 -10 0:#ffffa0 1:#ff8000\n"
      "part back\n  rect 0 0 640 480 fill sky\nend\n"
      "part blob\n  path \"M -20 0 C -20 -25 20 -25 20 0 C 20 15 5 25 0 20 C -5 25 -20 15 -20 0 Z\" "
      "fill #40a040 stroke #104010 width 2\nend\n"
      "part ball\n  circle 0 0 30 fill sun\nend\n"
      "part leaf\n  ellipse 0 0 18 7 fill #2c8c2c\n  path \"M -18 0 Q 0 -4 18 0\" stroke #0c4c0c width 1\nend\n"
      "part box\n  rect -15 -15 30 30 round 5 fill #c04040 stroke #000000 width 1.5\nend\n"
      "timeline frames 24\n  layer bg back\n";
  const char* parts[] = {"blob", "ball", "leaf", "box"};
  for (int i = 0; i < 99; ++i) {
    // 61 shares no factor with 600, nor 37 with 440, so no two of the 99 layers get the same x or
    // the same y. For i = 10, x = 20 + 610 % 600 = 30 and y = 20 + 370 = 390.
    const int x = 20 + (i * 61) % 600, y = 20 + (i * 37) % 440;
    s += QStringLiteral("  layer l%1 %2 at %3 %4\n").arg(i).arg(parts[i % 4]).arg(x).arg(y);
    // The first arg(i) fills both %1 places. Odd layers are keyed to a full turn over the 24
    // frames, 15 degrees a frame on average, even ones to half a turn the other way.
    s += QStringLiteral("  key l%1 0 rotate 0\n  key l%1 24 rotate %2\n").arg(i).arg(i % 2 ? 360 : -180);
  }
  return s + "end\n";
}

// Both leg layers have the same angle at key 8 as at key 0, so the walk closes without a jump when
// its 8 frames start over.
const char* kSmallSource = R"(
movie 89 89 rate 12 background #ffffff
gradient skin radial 45 25 14 0:#ffe0c0 1:#e0a070
part head
  circle 45 25 14 fill skin stroke #603000 width 1.5
end
part body
  path "M 33 40 C 33 36 57 36 57 40 L 57 65 L 33 65 Z" fill #2255cc stroke #112266 width 1.5
end
part leg
  path "M -4 0 L 4 0 L 4 18 C 4 22 -4 22 -4 18 Z" fill #223366
end
part eye
  circle 0 0 2 fill #000
end
clip blink frames 12
  layer a eye at 40 23
  layer b eye at 50 23
  key a 9 scale 1 1
  key a 10 scale 1 0.1
  key a 11 scale 1 1
  key b 9 scale 1 1
  key b 10 scale 1 0.1
  key b 11 scale 1 1
end
timeline frames 8
  layer l leg at 40 64
  layer r leg at 50 64
  layer body body
  layer head head
  layer eyes blink
  key l 0 rotate 20
  key l 4 rotate -20 ease
  key l 8 rotate 20 ease
  key r 0 rotate -20
  key r 4 rotate 20 ease
  key r 8 rotate -20 ease
end
)";

// Parsing, creating the player and allocating the image come before the loop, so the timer covers
// advance(), setting up the QPainter and painting. A movie that does not parse is reported as
// skipped with its error text, and the loop is never entered.
void drawFrames(benchmark::State& state, const QByteArray& bytes, int w, int h) {
  QString error;
  auto movie = swf::parseMovie(bytes, &error);
  if (!movie) {
    state.SkipWithError(qPrintable(error));
    return;
  }
  // The file name holds only the size, so the 640 x 480 movies share one file and the last one run
  // is what remains; run a single benchmark to dump its own movie.
  if (const QString out = qEnvironmentVariable("SWF_BENCH_DUMP"); !out.isEmpty()) {  // to look at with swf2png
    QFile f(QStringLiteral("%1/%2x%3.swf").arg(out).arg(w).arg(h));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  }
  swf::Player player(movie);
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    player.advance();
    QPainter painter(&image);
    player.paint(painter, QRectF(0, 0, w, h));
  }
}

void BM_Frame640x480_100Shapes(benchmark::State& state) { drawFrames(state, compileOrDie(bigMovieSource()), 640, 480); }
BENCHMARK(BM_Frame640x480_100Shapes)->Unit(benchmark::kMillisecond);

// A 640 x 480 photo (JPEG) behind 24 semi-transparent 64 x 64 lossless bitmaps, half of
// them clipped and smoothed, half repeating, each turning a little every frame.
QByteArray bitmapMovie() {
  using namespace swftest;
  QImage photo(640, 480, QImage::Format_RGB32);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) photo.setPixel(x, y, qRgb(x * 255 / 640, y * 255 / 480, (x ^ y) & 255));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  photo.save(&buffer, "JPEG", 85);
  QByteArray sprite;  // premultiplied ARGB, a soft disc
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
      // d is the squared distance from (32, 32): opaque inside radius 30 (900), half transparent
      // from there to radius 32 (1024), clear beyond.
      const int a = d < 900 ? 255 : d < 1024 ? 128 : 0;
      // Each colour is derived from a and never exceeds it, as premultiplied pixels require. At
      // (48, 32), d = 256 gives a = 255, red 191, green 127 and blue 127.
      sprite.append(char(a)).append(char(a * x / 64)).append(char(a / 2)).append(char(a * y / 64));
    }
  // n goes in as the buffer's capacity and comes back from compress2 as the length written, which
  // is why z is trimmed afterwards.
  uLongf n = compressBound(sprite.size());
  QByteArray z(static_cast<qsizetype>(n), 0);
  compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(sprite.data()), sprite.size(), 6);
  z.resize(static_cast<qsizetype>(n));
  // Builds a shape tag whose square has its top left corner at the origin. `size` is in twips and
  // must fit a signed 16-bit field, since both the bounds and the edges are written with 16 bits.
  auto fillSquare = [](uint16_t id, uint16_t bitmap, uint8_t type, int size) {
    Bits s;
    s.u16(id).rect(16, 0, size, 0, size).u8(1).u8(type).u16(bitmap);
    // 20 << 16 is 20.0 in 16.16 fixed point and needs 22 bits with its sign, so the 23-bit fields
    // hold it.
    s.ub(1, 1).ub(23, 5).sb(20 << 16, 23).sb(20 << 16, 23).ub(0, 1).ub(0, 5);  // 1 bitmap pixel = 20 twips
    s.u8(0).ub(1, 4).ub(0, 4);
    // A style change record: it moves to (0, 0) and selects fill 1 for the right-hand side of the
    // edges. The four lines below run right, down, left and up, which keeps the inside on that
    // side.
    s.ub(0, 1).ub(0, 1).ub(0, 1).ub(1, 1).ub(0, 1).ub(1, 1).ub(16, 5).sb(0, 16).sb(0, 16).ub(1, 1);
    // The edge record stores its bit count less two, so 14 announces the 16-bit delta.
    auto line = [&](bool vertical, int d) { s.ub(1, 1).ub(1, 1).ub(14, 4).ub(0, 1).ub(vertical, 1).sb(d, 16); };
    line(false, size);
    line(true, size);
    line(false, -size);
    line(true, -size);
    // Six zero bits are the record that ends the shape.
    s.ub(0, 6);
    return tag(32, s.bytes());
  };
  QByteArray tags =
      tag(21, Bits().u16(1).raw(jpeg).bytes()) + tag(36, Bits().u16(2).u8(5).u16(64).u16(64).raw(z).bytes());
  // 12780 twips is a 639 px square, taller than the 480 px photo and movie, so it covers the full
  // height.
  tags += fillSquare(10, 1, 0x41, 640 * 20 - 20);
  tags += fillSquare(11, 2, 0x41, 64 * 20);
  tags += fillSquare(12, 2, 0x42, 64 * 20);
  tags += place(1, 10);
  const int frames = 24;
  for (int f = 0; f < frames; ++f) {
    for (int i = 0; i < 24; ++i) {
      // 15 degrees a frame makes exactly one turn in 24 frames, and each sprite is 30 degrees
      // ahead of the one before it.
      const double angle = (f * 15 + i * 30) * M_PI / 180;
      Bits p;
      // The first frame places a character with a matrix (0x06); later frames move what is already
      // at that depth (0x05) and so carry no character id. Depths start at 2 because the photo
      // holds depth 1.
      p.u8(f == 0 ? 0x06 : 0x05).u16(static_cast<uint16_t>(2 + i));
      if (f == 0) p.u16(i % 2 ? 11 : 12);
      const int32_t c = static_cast<int32_t>(std::cos(angle) * 65536),
                    sn = static_cast<int32_t>(std::sin(angle) * 65536);
      p.ub(1, 1).ub(19, 5).sb(c, 19).sb(c, 19).ub(1, 1).ub(19, 5).sb(sn, 19).sb(-sn, 19);
      // Six columns 100 px apart and four rows 110 px apart: sprite 23 lands at (540, 370) px.
      // Each turns about its own top left corner, the shape's origin.
      p.ub(20, 5).sb((40 + (i % 6) * 100) * 20, 20).sb((40 + (i / 6) * 110) * 20, 20);
      tags += tag(26, p.bytes());
    }
    tags += showFrame();
  }
  // The stage size is in twips and the frame rate in 8.8 fixed point, so 12 << 8 is 12 frames a
  // second.
  return movie(tags + end(), 640 * 20, 480 * 20, 12 << 8, frames);
}

void BM_Frame640x480_Bitmaps(benchmark::State& state) { drawFrames(state, bitmapMovie(), 640, 480); }
BENCHMARK(BM_Frame640x480_Bitmaps)->Unit(benchmark::kMillisecond);

// A 100 px square crossing a 640 x 480 movie under a red glow 200 px wide, in `passes` passes.
QByteArray glowMovie(int passes) {
  using namespace swftest;
  auto fixed = [](double v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 65536)); };
  // The pass count shares its byte with the filter's flags and has only the low five bits, so
  // `passes` must stay below 32. Strength 256 is 1.0 in 8.8 fixed point.
  const QByteArray glow = Bits()
                              .u8(2)
                              .rgba(255, 0, 0, 255)
                              .u32(fixed(200))
                              .u32(fixed(200))
                              .u16(256)
                              .u8(static_cast<uint8_t>(0x20 | passes))
                              .bytes();
  QByteArray tags = background(255, 255, 255) + squareShape(1, 0, 0, 2000, 0, 0, 255);
  const int frames = 24;
  for (int f = 0; f < frames; ++f) {
    Bits p;
    p.u8(f == 0 ? 0x06 : 0x05).u8(f == 0 ? 0x01 : 0x00).u16(1);
    if (f == 0) p.u16(1);
    p.ub(0, 1).ub(0, 1).ub(20, 5).sb((100 + f * 18) * 20, 20).sb((190 + (f % 6) * 5) * 20, 20);
    // The filter list goes only with the first placement, matching the 0x01 in the second flag
    // byte; later frames change just the position, from x = 100 px to 514 px.
    if (f == 0) p.u8(1).raw(glow);
    tags += tag(70, p.bytes()) + showFrame();
  }
  return movie(tags + end(), 640 * 20, 480 * 20, 12 << 8, frames);
}

void BM_Frame640x480_Glow200(benchmark::State& state) {
  drawFrames(state, glowMovie(static_cast<int>(state.range(0))), 640, 480);
}
// Each Arg reaches the benchmark as state.range(0), the number of blur passes.
BENCHMARK(BM_Frame640x480_Glow200)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_ParseBitmapMovie(benchmark::State& state) {
  const QByteArray bytes = bitmapMovie();
  // The result is dropped in each iteration, so letting go of it is part of the time measured.
  for (auto _ : state) benchmark::DoNotOptimize(swf::parseMovie(bytes));
}
BENCHMARK(BM_ParseBitmapMovie)->Unit(benchmark::kMillisecond);

void BM_Frame89x89(benchmark::State& state) { drawFrames(state, compileOrDie(kSmallSource), 89, 89); }
BENCHMARK(BM_Frame89x89)->Unit(benchmark::kMillisecond);

void BM_ParseBigMovie(benchmark::State& state) {
  const QByteArray bytes = compileOrDie(bigMovieSource());
  for (auto _ : state) benchmark::DoNotOptimize(swf::parseMovie(bytes));
}
BENCHMARK(BM_ParseBigMovie)->Unit(benchmark::kMillisecond);

void BM_LoadMovieFileCached(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kc_sol.swf");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(compileOrDie(kSmallSource));
  f.close();
  // This first load fills the cache, so the loop times only repeated loads. The file has to be
  // closed before it, so that all its bytes are written, and `dir` deletes the folder when it goes
  // out of scope.
  swf::loadMovieFile(path);
  for (auto _ : state) benchmark::DoNotOptimize(swf::loadMovieFile(path));
}
BENCHMARK(BM_LoadMovieFileCached)->Unit(benchmark::kMicrosecond);

// The game's nine movies at the sizes the screens give them. "Full" draws every frame
// whole; "Changed" repaints only what takeChanged() reports into a kept image, as the
// view does. Counters: the changed area per frame in % of the movie's rectangle.
struct OurMovie {
  const char* name;
  int width, height;
};
// The benchmark argument indexes this table directly, so the DenseRange(0, 8) registrations below
// must change along with the number of entries.
const OurMovie kOurMovies[] = {{"dc.swf", 641, 476},       {"dc_d_k.swf", 641, 476}, {"dc_c_k.swf", 641, 476},
                               {"kizS.swf", 641, 481},     {"kizK.swf", 641, 481},   {"kc_sol_dur.swf", 89, 89},
                               {"kc_sag_dur.swf", 89, 89}, {"kc_sol.swf", 89, 89},   {"kc_sag.swf", 89, 89}};

void ourMovie(benchmark::State& state, bool changedOnly) {
  const OurMovie& m = kOurMovies[state.range(0)];
  state.SetLabel(m.name);
  auto movie = swf::loadMovieFile(QStringLiteral(MOVIE_DIR "/") + QString::fromLatin1(m.name));
  if (!movie) {
    state.SkipWithError("movie missing");
    return;
  }
  swf::Player player(movie);
  swf::Painter moviePainter;  // kept beside the player, as the screens keep one
  QImage image(m.width, m.height, QImage::Format_RGB32);
  const QRectF target(0, 0, m.width, m.height);
  // Takes the changes pending from the start and then paints one whole frame, both untimed, so
  // that the loop begins with a complete image to repaint parts of.
  player.takeChanged(target);
  {
    QPainter painter(&image);
    moviePainter.paint(player, painter, target);
  }
  double sum = 0, most = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    player.advance();
    // Asked for in both modes, so Full and Changed both bear its cost and report the same kind of
    // counters.
    const QRegion region = player.takeChanged(target);
    QPainter painter(&image);
    // Pixels outside the clip keep what earlier frames drew, which is why the image lives outside
    // the loop.
    if (changedOnly) painter.setClipRegion(region);
    if (!changedOnly || !region.isEmpty()) moviePainter.paint(player, painter, target);
    double area = 0;
    // The rectangles of a QRegion do not overlap, so their areas simply add up. One of 100 x 50 in
    // a 641 x 476 movie counts as about 1.64 %.
    for (const QRect& r : region) area += static_cast<double>(r.width()) * r.height();
    area = 100.0 * area / (m.width * m.height);
    sum += area;
    most = std::max(most, area);
    ++frames;
  }
  state.counters["changed_mean_pct"] = frames ? sum / static_cast<double>(frames) : 0;
  state.counters["changed_max_pct"] = most;
}

void BM_OurMovieFull(benchmark::State& state) { ourMovie(state, false); }
BENCHMARK(BM_OurMovieFull)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);
void BM_OurMovieChanged(benchmark::State& state) { ourMovie(state, true); }
BENCHMARK(BM_OurMovieChanged)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace

// Stands outside the unnamed namespace because it defines main(), which must be a global function.
BENCHMARK_MAIN();
