// The movie compiler: path data, round trips through the player, keyframes, SVG parts,
// source errors, and the output checked by an independent SWF parser.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

#include "compiler.h"
#include "geometry.h"
#include "painting.h"
#include "swf.h"

using namespace swftest;

namespace {

// A compile failure is recorded with EXPECT, because gtest's ASSERT macros need a function that
// returns void. Parsing then goes ahead with whatever bytes there are, so callers check the
// returned movie with ASSERT_NE before they use it. Only sources that name other files, such as
// "kid.svg", need baseDir.
std::shared_ptr<const swf::Movie> compileAndRead(const QString& source, const QString& baseDir = {}) {
  QByteArray bytes;
  QString error;
  swfc::CompileOptions o;
  o.baseDir = baseDir;
  EXPECT_TRUE(swfc::compile(source, o, bytes, &error)) << error.toStdString();
  return swftest::parse(bytes);
}

// The matrix of the object at `depth` of the main timeline after playing frames 0..frame.
swf::Matrix matrixAt(const swf::Movie& m, int frame, uint16_t depth) {
  // A frame whose place commands carry no matrix for this depth leaves the last one standing, so
  // the result builds up from frame 0 and cannot be read from the asked frame alone. Removals are
  // not followed: the depth should hold the same object over the whole range.
  swf::Matrix current;
  for (int f = 0; f <= frame; ++f)
    for (const auto& cmd : m.timeline.frames.at(f).commands)
      if (const auto* p = std::get_if<swf::PlaceCommand>(&cmd); p && p->depth == depth && p->matrix)
        current = *p->matrix;
  return current;
}

// The file is closed when f goes out of scope on return, so its bytes are on disk before a caller
// starts another program on the path. The file lives only as long as dir.
QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(text);
  return path;
}

}  // namespace

TEST(SwfcPathData, CommandsAbsoluteAndRelative) {
  struct Case {
    const char* d;
    size_t subpaths;
    // The closing line is not counted: "M0 0 L10 0 L10 10 Z" has two segments, ends at (10, 10)
    // and only sets the closed flag.
    size_t segments;  // of the last subpath
    double endX, endY;
    bool closed;
  };
  // Relative commands add up: "m1 1 l2 2 h3 v4" ends at x 1+2+3 = 6 and y 1+2+4 = 7. "M1.5.5 2-3"
  // reads as 1.5, .5, 2, -3, where a second dot or a minus sign starts a new number and the extra
  // pair after M is a line. Arcs are cut into pieces of at most a quarter turn: the half circle
  // gives 2, and the large arc over a chord of 10 with radius 10 sweeps 300 degrees and gives 4.
  const Case cases[] = {
      {"M0 0 L10 0 L10 10 Z", 1, 2, 10, 10, true},
      {"m1 1 l2 2 h3 v4", 1, 3, 6, 7, false},
      {"M0,0 H5 V5 h-5 z M 20 20 l 1 1", 2, 1, 21, 21, false},
      {"M0 0 C 1 1 2 2 3 3 S 5 5 6 6", 1, 2, 6, 6, false},
      {"M0 0 Q 5 5 10 0 T 20 0", 1, 2, 20, 0, false},
      {"M0 0 q 5 5 10 0 t 10 0", 1, 2, 20, 0, false},
      {"M1.5.5 2-3", 1, 1, 2, -3, false},
      {"M0 0 10 0 10 10", 1, 2, 10, 10, false},
      {"M10 0 A 10 10 0 0 1 -10 0", 1, 2, -10, 0, false},
      {"M0 0 a10 10 0 1 0 10 0", 1, 4, 10, 0, false},
      {"M1e1 0 L 2E+1 0", 1, 1, 20, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    swfc::Outline o;
    QString error;
    ASSERT_TRUE(swfc::parsePathData(c.d, o, &error)) << error.toStdString();
    // This and the next check must be fatal, since back() on an empty outline or segment list is
    // undefined.
    ASSERT_EQ(o.size(), c.subpaths);
    ASSERT_EQ(o.back().segments.size(), c.segments);
    EXPECT_NEAR(o.back().segments.back().to.x(), c.endX, 1e-9);
    EXPECT_NEAR(o.back().segments.back().to.y(), c.endY, 1e-9);
    EXPECT_EQ(o.back().closed, c.closed);
  }
  swfc::Outline o;
  ASSERT_TRUE(swfc::parsePathData("M0 0 C 1 1 2 2 3 3 S 5 5 6 6", o, nullptr));
  EXPECT_EQ(o[0].segments[1].c1, QPointF(4, 4));  // the reflection of (2, 2) about (3, 3)
  // Emptied first, so that o[0] below can only be the path parsed next.
  o.clear();
  ASSERT_TRUE(swfc::parsePathData("M0 0 Q 5 5 10 0 T 20 0", o, nullptr));
  // T reflects the previous control point (5, 5) about the join (10, 0): 2*10-5 = 15 and 2*0-5 =
  // -5.
  EXPECT_EQ(o[0].segments[1].c1, QPointF(15, -5));
  // In turn: drawing before any move, a coordinate without its pair, an unknown command, an arc
  // flag that is neither 0 nor 1, and a word where a number belongs.
  for (const char* bad : {"L 1 2", "M 0", "M 0 0 X 1", "M 0 0 A 1 1 0 2 0 3 3", "M 0 0 L 1 nope"}) {
    SCOPED_TRACE(bad);
    o.clear();
    QString error;
    EXPECT_FALSE(swfc::parsePathData(bad, o, &error));
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(SwfcPathData, CubicsBecomeCloseQuadratics) {
  const QPointF p0(0, 0), c1(0, 100), c2(100, 100), p3(100, 0);
  // Each pair is a control point and an end point; a piece starts where the one before it ended,
  // the first at p0.
  std::vector<std::pair<QPointF, QPointF>> quads;
  swfc::cubicToQuads(p0, c1, c2, p3, 0.1, quads);
  ASSERT_GE(quads.size(), 2u);
  // Compared exactly, because an end that was merely close would leave a gap before the next
  // segment of an outline.
  EXPECT_EQ(quads.back().second, p3);
  // Midpoint of the cubic is (50, 75); the quadratic pieces must pass within the tolerance.
  double best = 1e9;
  QPointF from = p0;
  for (const auto& [c, to] : quads) {
    for (double t = 0; t <= 1; t += 0.01) {
      // The quadratic Bézier formula for the piece from, c, to at parameter t.
      const QPointF q = from * ((1 - t) * (1 - t)) + c * (2 * t * (1 - t)) + to * (t * t);
      best = std::min(best, std::hypot(q.x() - 50, q.y() - 75));
    }
    from = to;
  }
  // The bound is wider than the tolerance of 0.1 because the pieces are sampled at steps of t, and
  // the nearest sample can lie a little along the curve from the midpoint.
  EXPECT_LT(best, 0.5);
}

TEST(SwfcCompiler, RoundTripThroughThePlayer) {
  auto m = compileAndRead(R"(
# a red square on white
movie 20 20 rate 8 background #ffffff
part box
  rect 5 5 10 10 fill #ff0000
end
timeline
  layer a box
end
)");
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->compressed);
  EXPECT_DOUBLE_EQ(m->frameRate, 8);
  // Sizes in the file are in twips, 20 to the pixel, so 20 pixels become 400.
  EXPECT_EQ(m->frameSize.width(), 400);
  EXPECT_EQ(m->timeline.frames.size(), 1u);
  EXPECT_EQ(m->shapes.size(), 1u);
  swf::Player player(m);
  EXPECT_FALSE(player.animates());
  const QImage img = paint(player, 20, 20);
  // The square covers 5 up to 15 on both axes, so pixels 6 and 14 lie inside it, while 4 and 15
  // are the first ones outside.
  EXPECT_TRUE(near(img.pixel(6, 6), 255, 0, 0, 4));
  EXPECT_TRUE(near(img.pixel(14, 14), 255, 0, 0, 4));
  EXPECT_TRUE(near(img.pixel(4, 10), 255, 255, 255, 4));
  EXPECT_TRUE(near(img.pixel(15, 10), 255, 255, 255, 4));
}

TEST(SwfcCompiler, LaterElementsDrawAbove) {
  auto m = compileAndRead(R"(
movie 20 20 plain
gradient fade linear 0 0 20 0 0:#000000 1:#ffffff
part p
  rect 0 0 20 20 fill fade
  circle 10 10 4 fill #00ff00 stroke #0000ff width 2
end
timeline
  layer a p
end
)");
  ASSERT_NE(m, nullptr);
  // The word "plain" on the movie line turns off the compression that the round trip test gets by
  // default.
  EXPECT_FALSE(m->compressed);
  // One group for each element: the circle's fill and stroke share theirs.
  EXPECT_EQ(m->shapes.at(0).groups.size(), 2u);
  const QImage img = paint(swf::Player(m), 20, 20);
  EXPECT_TRUE(near(img.pixel(10, 10), 0, 255, 0, 4));
  EXPECT_TRUE(near(img.pixel(10, 5), 0, 0, 255, 40));  // on the stroke, 5 px above the centre
  // The fade runs from black at x 0 to white at x 20. The centre of pixel 1 gives about 1.5/20*255
  // = 19 and that of pixel 18 about 236; both lie outside the circle.
  EXPECT_LT(qRed(img.pixel(1, 1)), 30);
  EXPECT_GT(qRed(img.pixel(18, 1)), 225);
}

TEST(SwfcCompiler, KeyframesInterpolate) {
  auto m = compileAndRead(R"(
movie 100 100
part dot
  circle 0 0 2 fill red
end
timeline frames 11
  layer a dot at 10 10
  layer b dot at 10 50 pivot 0 0
  key a 0 move 0 0
  key a 10 move 50 0
  key b 0 move 0 0
  key b 10 move 50 0 ease
  key b 0 rotate 0
  key b 10 rotate 90
end
)");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->timeline.frames.size(), 11u);
  const struct {
    int frame;
    // Layer a moves evenly: at frame 2 it is at 10 + 50*0.2 = 20. Layer b eases by 3t²-2t³, which
    // at t = 0.2 is 0.12-0.016 = 0.104; at the halfway frame both curves give 0.5 and so 35.
    double ax, bx;
  } cases[] = {{0, 10, 10}, {2, 20, 10 + 50 * 0.104}, {5, 35, 35}, {10, 60, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    // Layers take depths from 1 in the order they are written, so a is 1 and b is 2. The matrix
    // holds twips, and the margin of 1 allows for rounding to whole ones.
    EXPECT_NEAR(matrixAt(*m, c.frame, 1).tx, c.ax * 20, 1);
    EXPECT_NEAR(matrixAt(*m, c.frame, 2).tx, c.bx * 20, 1);
  }
  // The rotation keys have no ease and run on their own curve beside the move keys, so frame 5 of
  // 10 is 45 degrees. With the pivot at 0 0, turning does not disturb the tx checked above.
  const swf::Matrix turned = matrixAt(*m, 5, 2);
  EXPECT_NEAR(turned.sx, std::cos(M_PI / 4), 1e-3);
  EXPECT_NEAR(turned.r0, std::sin(M_PI / 4), 1e-3);
}

TEST(SwfcCompiler, ClipsPosesShowAndFrameRanges) {
  auto m = compileAndRead(R"(
movie 40 40
part open
  rect 0 0 4 4 fill #000
end
part shut
  rect 0 1 4 2 fill #000
end
part leg
  rect -1 0 2 10 fill #00f
end
clip mouth frames 4
  layer m open
  key m 2 show shut
end
pose step
  l rotate 30
  r rotate -30
end
timeline frames 6
  layer l leg at 15 20
  layer r leg at 25 20
  layer face mouth at 18 10
  layer star open at 1 1 frames 2-3
  pose 3 step ease
end
)");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->sprites.size(), 1u);
  const auto& mouth = m->sprites[0].timeline;
  ASSERT_EQ(mouth.frames.size(), 4u);
  // frame 2 swaps the part; frame 0 of the next loop brings the first back by itself
  ASSERT_EQ(mouth.frames[2].commands.size(), 1u);
  // A place command with both move and a character replaces what stands at that depth instead of
  // adding an object. std::get throws if the command is of another kind.
  const auto& swap = std::get<swf::PlaceCommand>(mouth.frames[2].commands[0]);
  EXPECT_TRUE(swap.move);
  // Shapes follow the order of the parts, so index 1 is "shut".
  EXPECT_EQ(*swap.character, m->shapes[1].id);
  // For a pure rotation sx is the cosine and r0 the sine, so atan2 gives back the angle with its
  // sign, which tells the two legs apart.
  EXPECT_NEAR(std::atan2(matrixAt(*m, 3, 1).r0, matrixAt(*m, 3, 1).sx) * 180 / M_PI, 30, 0.1);
  EXPECT_NEAR(std::atan2(matrixAt(*m, 3, 2).r0, matrixAt(*m, 3, 2).sx) * 180 / M_PI, -30, 0.1);
  // Looks for a removal at the given depth when remove is set, otherwise for a placement.
  auto hasCommandAt = [&](int frame, uint16_t depth, bool remove) {
    for (const auto& cmd : m->timeline.frames[frame].commands) {
      if (remove && std::holds_alternative<swf::RemoveCommand>(cmd) && std::get<swf::RemoveCommand>(cmd).depth == depth)
        return true;
      if (!remove && std::holds_alternative<swf::PlaceCommand>(cmd) && std::get<swf::PlaceCommand>(cmd).depth == depth)
        return true;
    }
    return false;
  };
  // The star is the fourth layer, hence depth 4. Its range 2-3 includes both ends, so it is placed
  // in frame 2 and removed in frame 4, the first frame without it.
  EXPECT_TRUE(hasCommandAt(2, 4, false));
  EXPECT_TRUE(hasCommandAt(4, 4, true));
  swf::Player player(m);
  EXPECT_TRUE(player.animates());
}

TEST(SwfcCompiler, ImportsSvgPartsById) {
  QTemporaryDir dir;
  // The raw string needs its own delimiter, because the SVG contains a closing bracket followed by
  // a quote, as after translate(20,0), which would end a plain one.
  writeTemp(dir, "kid.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">
  <defs><linearGradient id="g"><stop offset="0" stop-color="#000"/><stop offset="1" stop-color="#fff"/></linearGradient></defs>
  <g transform="translate(20,0)" style="fill:#0000ff">
    <rect id="box" x="0" y="0" width="10" height="10"/>
    <circle id="ball" cx="5" cy="15" r="4" fill="url(#g)" stroke="red" stroke-width="1"/>
  </g>
  <path id="tri" d="M0 0 h10 v10 z" fill="rgb(0,255,0)"/>
</svg>)svg");
  auto m = compileAndRead(R"(
movie 40 20 background #ffffff
part box from "kid.svg#box"
part tri from "kid.svg#tri"
part all from "kid.svg"
timeline
  layer b box
  layer t tri
end
)",
                          dir.path());
  ASSERT_NE(m, nullptr);
  // The part "all" is in the file although no layer uses it.
  EXPECT_EQ(m->shapes.size(), 3u);
  EXPECT_EQ(m->shapes[2].groups.size(), 3u);  // box, ball, triangle
  const QImage img = paint(swf::Player(m), 40, 20);
  EXPECT_TRUE(near(img.pixel(25, 5), 0, 0, 255, 4));      // the box, moved by its group
  EXPECT_TRUE(near(img.pixel(8, 2), 0, 255, 0, 4));       // inside the triangle
  EXPECT_TRUE(near(img.pixel(2, 8), 255, 255, 255, 4));   // outside it
  EXPECT_TRUE(near(img.pixel(15, 5), 255, 255, 255, 4));  // between
}

TEST(SwfcCompiler, SourceErrorsNameTheLine) {
  const struct {
    const char* source;
    const char* needle;
  } cases[] = {
      {"timeline\nend\n", "movie"},
      {"movie 10 10\n", "timeline"},
      {"movie 10 10\nbogus\n", "line 2"},
      {"movie 10 10\npart p\n  rect 0 0 1 1\nend\ntimeline\nend\n", "line 3"},
      {"movie 10 10\ntimeline\n  layer a nothing\nend\n", "line 3"},
      {"movie 10 10\npart p\n  circle 0 0 1 fill red\nend\ntimeline\n  layer a p\n  key b 0 move 1 1\nend\n", "line 7"},
      {"movie 10 10\npart p\n  path \"M 0 0 Q\" fill red\nend\n", "line 3"},
      {"movie 10 10\npart p from \"missing.svg#x\"\n", "line 2"},
      {"movie 10 10\npart p\n  circle 0 0 1 fill red\n", "without 'end'"},
      {"movie 10 10\ngradient g linear 0 0 1 1\n", "stops"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    QByteArray out;
    QString error;
    // The sources start without a blank line, so the "line N" in the needles counts from the first
    // line of the text.
    EXPECT_FALSE(swfc::compile(c.source, {}, out, &error));
    EXPECT_TRUE(error.contains(c.needle)) << error.toStdString();
  }
}

using namespace swftest;

namespace {

// Both tests below depend on its numbers: 89 by 89 pixels, 8 frames, three parts. The keys at 8
// lie one past the last frame, 7, and equal those at 0, so the legs swing back smoothly into the
// next loop. The hat leaves after frame 3, which is what puts a removal into the output.
const char* kWalkSource = R"(
movie 89 89 rate 12 background #d0e8ff
part body
  rect 30 20 30 40 round 6 fill #2255cc stroke #112266 width 2
end
part leg
  path "M -4 0 L 4 0 L 4 25 C 4 28 -4 28 -4 25 Z" fill #223366
end
part eye
  circle 0 0 3 fill #000
end
clip blink frames 10
  layer e eye at 45 30
  key e 7 scale 1 1
  key e 8 scale 1 0.1
  key e 9 scale 1 1
end
timeline frames 8
  layer l leg at 38 55
  layer r leg at 52 55
  layer b body
  layer face blink
  layer hat eye at 45 15 frames 0-3
  key l 0 rotate 20
  key l 4 rotate -20 ease
  key l 8 rotate 20 ease
  key r 0 rotate -20
  key r 4 rotate 20 ease
  key r 8 rotate -20 ease
end
)";

}  // namespace

TEST(SwfcCompiler, OutputAcceptedBySwfparser) {
  const QString swfparser = QStandardPaths::findExecutable("swfparser");
  if (swfparser.isEmpty()) GTEST_SKIP() << "swfparser (python3-yaswfp) is not installed";
  QTemporaryDir dir;
  QByteArray bytes;
  QString error;
  ASSERT_TRUE(swfc::compile(kWalkSource, {}, bytes, &error)) << error.toStdString();
  const QString path = writeTemp(dir, "walk.swf", bytes);
  QProcess p;
  p.start(swfparser, {"-t", path});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_TRUE(out.contains("Signature='CWS'")) << out.toStdString();
  EXPECT_TRUE(out.contains("FrameCount=8"));
  for (const char* t :
       {"SetBackgroundColor(", "DefineShape4(", "DefineSprite(", "PlaceObject2(", "RemoveObject2(", "ShowFrame("})
    EXPECT_TRUE(out.contains(t)) << t;
  EXPECT_FALSE(out.contains("Failing")) << out.toStdString();
  // Only the main timeline's frames are counted; the 10 of the blink clip would make it 18.
  EXPECT_EQ(out.count("ShowFrame("), 8);
  EXPECT_EQ(out.count("DefineShape4("), 3);
}

TEST(Swf2png, RendersFramesAndRefusesBadFiles) {
  QTemporaryDir dir;
  QByteArray bytes;
  ASSERT_TRUE(swfc::compile(kWalkSource, {}, bytes, nullptr));
  const QString movie = writeTemp(dir, "walk.swf", bytes);
  // The hex escape ends at the g, which is no hex digit, so the file starts with a well-formed
  // signature and version and must be refused for what follows.
  const QString bad = writeTemp(dir, "bad.swf", "FWS\x08garbage");
  // Without a size the picture takes the movie's own, 89 by 89. The failing rows cover a damaged
  // and a missing movie, a frame that is no number, an unknown quality, a --quality that swallows
  // the movie's path as its value, and no arguments.
  const struct {
    QStringList args;
    int width, height;  // 0: must fail
  } cases[] = {
      {{movie, "0", dir.filePath("a.png")}, 89, 89},
      {{movie, "13", dir.filePath("b.png"), "200", "100"}, 200, 100},
      {{bad, "0", dir.filePath("c.png")}, 0, 0},
      {{dir.filePath("missing.swf"), "0", dir.filePath("d.png")}, 0, 0},
      {{movie, "x", dir.filePath("e.png")}, 0, 0},
      {{"--quality", "low", movie, "13", dir.filePath("f.png"), "200", "100"}, 200, 100},
      {{"--quality", "best", movie, "0", dir.filePath("g.png")}, 89, 89},
      {{"--quality", "fine", movie, "0", dir.filePath("h.png")}, 0, 0},
      {{"--quality", movie, "0", dir.filePath("i.png")}, 0, 0},
      {{}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QProcess p;
    p.start(SWF2PNG_PATH, c.args);
    ASSERT_TRUE(p.waitForFinished(30000));
    if (c.width == 0) {
      EXPECT_NE(p.exitCode(), 0);
      const QString err = QString::fromUtf8(p.readAllStandardError());
      // A failure is reported in exactly one line that begins with the program's name.
      EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
      EXPECT_TRUE(err.startsWith("swf2png: "));
    } else {
      EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
      // The output path is found by its ending, because its position shifts when --quality comes
      // first. If the picture cannot be loaded, the image is empty and the size check fails.
      const QImage img(c.args.filter(".png").value(0));
      EXPECT_EQ(img.size(), QSize(c.width, c.height));
    }
  }
  // Frame 13 of an 8-frame movie is frame 5 of the legs, with the blink clip at its frame 3.
  swf::Player player(swf::parseMovie(bytes));
  player.seek(13);
  QImage expected(200, 100, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so it must be cleared before painting.
  expected.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the image is compared.
    QPainter painter(&expected);
    player.paint(painter, QRectF(0, 0, 200, 100));
  }
  // QImage compares images of different formats as unequal, so the loaded picture is first brought
  // to the format of the expected one.
  EXPECT_EQ(QImage(dir.filePath("b.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
  // The same frame in low quality.
  player.setQuality(swf::Quality::Low);
  // Without this the low quality frame would be blended over the earlier one.
  expected.fill(Qt::transparent);
  {
    QPainter painter(&expected);
    player.paint(painter, QRectF(0, 0, 200, 100));
  }
  EXPECT_EQ(QImage(dir.filePath("f.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
  // The two runs differ only in --quality, so equal pictures would mean that the option had no
  // effect.
  EXPECT_NE(QImage(dir.filePath("f.png")), QImage(dir.filePath("b.png")));
  // Run without arguments, it says how it is used, qualities included.
  QProcess p;
  p.start(SWF2PNG_PATH, {});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
            "swf2png: usage: swf2png [--quality low|medium|high|best] FILE.swf FRAME OUT.png [WIDTH HEIGHT]\n");
}
