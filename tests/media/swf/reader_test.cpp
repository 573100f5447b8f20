// The reader on hand-made files: every edge record kind, style groups, matrices, colour
// transforms, compressed files, and broken or hostile input.
#include "reader.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include <random>

#include "bytes.h"
#include "swf.h"

using namespace swftest;

namespace {

// The check is an EXPECT because an ASSERT cannot be used in a function that returns a value. A
// failed read is therefore reported but the test goes on with whatever is in m, so callers check
// sizes before they index.
swf::Movie read(const QByteArray& bytes) {
  swf::Movie m;
  QString error;
  EXPECT_TRUE(swf::readMovie(bytes, m, &error)) << error.toStdString();
  return m;
}

// The reference points into m, so the movie must outlive it. A wrong frame or command index throws
// from at(), and a command of another type throws from std::get, so neither yields a wrong
// placement.
const swf::PlaceCommand& placeAt(const swf::Movie& m, size_t frame, size_t i) {
  return std::get<swf::PlaceCommand>(m.timeline.frames.at(frame).commands.at(i));
}

}  // namespace

TEST(SwfReader, HeaderBackgroundAndFrames) {
  const QByteArray tags = background(0x12, 0x34, 0x56) + showFrame() + showFrame() + showFrame() + end();
  // The rate is 8.8 fixed point: 0x0C80 is 12 + 128/256 = 12.5 frames a second. The final 3 goes
  // into the header, while the timeline's own count comes from the three ShowFrame tags, so the
  // two are checked separately.
  const swf::Movie m = read(movie(tags, 1780, 1780, 0x0C80, 3));
  EXPECT_EQ(m.version, 6);
  EXPECT_FALSE(m.compressed);
  EXPECT_EQ(m.frameSize.width(), 1780);
  EXPECT_EQ(m.frameSize.height(), 1780);
  EXPECT_DOUBLE_EQ(m.frameRate, 12.5);
  EXPECT_EQ(m.headerFrameCount, 3);
  EXPECT_EQ(m.timeline.frames.size(), 3u);
  EXPECT_EQ(m.background, (swf::Rgba{0x12, 0x34, 0x56, 255}));
}

TEST(SwfReader, SquareEdgesCarryFill1) {
  const swf::Movie m = read(movie(squareShape(7, 100, 200, 400, 255, 0, 0) + showFrame() + end()));
  ASSERT_EQ(m.shapes.size(), 1u);
  const swf::Shape& s = m.shapes[0];
  EXPECT_EQ(s.id, 7);
  EXPECT_EQ(s.version, 3);
  ASSERT_EQ(s.groups.size(), 1u);
  ASSERT_EQ(s.groups[0].fills.size(), 1u);
  EXPECT_EQ(s.groups[0].fills[0].color, (swf::Rgba{255, 0, 0, 255}));
  const auto& e = s.groups[0].edges;
  ASSERT_EQ(e.size(), 4u);
  // Start and end points in twips: the corner (100, 200) plus the side of 400 gives 500 and 600.
  // With y pointing down the path runs clockwise, so the inside lies on the right of each edge,
  // which is the fill1 side.
  const int32_t expected[4][4] = {
      {100, 200, 500, 200}, {500, 200, 500, 600}, {500, 600, 100, 600}, {100, 600, 100, 200}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(e[i].x0, expected[i][0]);
    EXPECT_EQ(e[i].y0, expected[i][1]);
    EXPECT_EQ(e[i].x1, expected[i][2]);
    EXPECT_EQ(e[i].y1, expected[i][3]);
    EXPECT_FALSE(e[i].curved);
    EXPECT_EQ(e[i].fill0, 0);
    // Style numbers count from 1 into the group's list, and 0 means no style. Fill 1 is therefore
    // fills[0].
    EXPECT_EQ(e[i].fill1, 1);
  }
  ASSERT_NE(m.find(7), nullptr);
  EXPECT_EQ(m.find(7)->kind, swf::CharacterKind::Shape);
}

TEST(SwfReader, EveryEdgeRecordKind) {
  Bits s;
  s.u16(1).rect(12, 0, 1000, 0, 1000);
  s.u8(1).u8(0x00).rgb(0, 0, 255);  // DefineShape (1): RGB colours
  s.u8(1).u16(40).rgb(1, 2, 3);     // one line style, 2 px wide
  s.ub(1, 4).ub(1, 4);
  s.ub(0, 1).ub(0x0F, 5);  // line, fill1, fill0, move
  s.ub(12, 5).sb(100, 12).sb(100, 12);
  s.ub(1, 1).ub(0, 1).ub(1, 1);                                        // fill0 = 1, fill1 = 0, line = 1
  // The 4-bit size field holds the width less two, so 6 announces 8-bit deltas. From (100, 100)
  // the deltas (50, 30) lead to (150, 130).
  s.ub(1, 1).ub(1, 1).ub(6, 4).ub(1, 1).sb(50, 8).sb(30, 8);           // general line
  // The second pair of deltas counts from the control point, not from the start: (150, 130) + (10,
  // 0) gives the control point (160, 130), and adding (0, 10) gives the end (160, 140).
  s.ub(1, 1).ub(0, 1).ub(6, 4).sb(10, 8).sb(0, 8).sb(0, 8).sb(10, 8);  // curve
  s.ub(1, 1).ub(1, 1).ub(6, 4).ub(0, 1).ub(1, 1).sb(-40, 8);           // vertical
  s.ub(1, 1).ub(1, 1).ub(6, 4).ub(0, 1).ub(0, 1).sb(-60, 8);           // horizontal
  // A style change record with no flag set ends the shape: one type bit and five flag bits, all
  // zero.
  s.ub(0, 6);
  const swf::Movie m = read(movie(tag(2, s.bytes()) + showFrame() + end()));
  ASSERT_EQ(m.shapes.size(), 1u);
  const auto& g = m.shapes[0].groups.at(0);
  ASSERT_EQ(g.lines.size(), 1u);
  EXPECT_EQ(g.lines[0].width, 40);
  EXPECT_EQ(g.lines[0].color, (swf::Rgba{1, 2, 3, 255}));
  ASSERT_EQ(g.edges.size(), 4u);
  struct Want {
    int32_t x0, y0, cx, cy, x1, y1;
    bool curved;
  };
  // A straight edge carries its start point as its control point, so cx and cy repeat x0 and y0 in
  // all rows but the curve's.
  const Want want[] = {{100, 100, 100, 100, 150, 130, false},
                       {150, 130, 160, 130, 160, 140, true},
                       {160, 140, 160, 140, 160, 100, false},
                       {160, 100, 160, 100, 100, 100, false}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto& e = g.edges[i];
    EXPECT_EQ(e.x0, want[i].x0);
    EXPECT_EQ(e.y0, want[i].y0);
    EXPECT_EQ(e.cx, want[i].cx);
    EXPECT_EQ(e.cy, want[i].cy);
    EXPECT_EQ(e.x1, want[i].x1);
    EXPECT_EQ(e.y1, want[i].y1);
    EXPECT_EQ(e.curved, want[i].curved);
    EXPECT_EQ(e.fill0, 1);
    EXPECT_EQ(e.fill1, 0);
    EXPECT_EQ(e.line, 1);
  }
}

TEST(SwfReader, NewStylesStartAGroupAbove) {
  Bits s;
  s.u16(3).rect(12, 0, 1000, 0, 1000);
  s.u8(1).u8(0x00).rgba(255, 0, 0, 255).u8(0).ub(1, 4).ub(0, 4);
  s.ub(0, 1).ub(0x05, 5).ub(8, 5).sb(0, 8).sb(0, 8).ub(1, 1);  // move (0,0), fill1 = 1
  s.ub(1, 1).ub(1, 1).ub(6, 4).ub(1, 1).sb(100, 8).sb(0, 8);
  // new styles: two fills, one line
  s.ub(0, 1).ub(0x10, 5);
  s.align().u8(2).u8(0x00).rgba(0, 255, 0, 255).u8(0x00).rgba(0, 0, 255, 128);
  s.u8(1).u16(20).rgba(9, 9, 9, 255);
  // New lists bring new number widths. Fill numbers now take two bits, since 2 does not fit in the
  // single bit used so far; reading on with the old width would shift every later record.
  s.ub(2, 4).ub(1, 4);
  // A move is measured from the shape's origin, not from the pen. The pen stands at (100, 0) here,
  // so a relative reading would start the edge at x = 110 instead of the expected 10.
  s.ub(0, 1).ub(0x0D, 5).ub(8, 5).sb(10, 8).sb(10, 8).ub(2, 2).ub(1, 1);  // move, fill1 = 2, line = 1
  s.ub(1, 1).ub(1, 1).ub(6, 4).ub(0, 1).ub(1, 1).sb(50, 8);
  s.ub(0, 6);
  // No ShowFrame follows, so the shape has to be stored when its tag is read and not when a frame
  // is completed.
  const swf::Movie m = read(movie(tag(32, s.bytes()) + end()));
  const auto& groups = m.shapes.at(0).groups;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].edges.size(), 1u);
  ASSERT_EQ(groups[1].fills.size(), 2u);
  EXPECT_EQ(groups[1].fills[1].color, (swf::Rgba{0, 0, 255, 128}));
  ASSERT_EQ(groups[1].edges.size(), 1u);
  const auto& e = groups[1].edges[0];
  EXPECT_EQ(e.fill1, 2);
  EXPECT_EQ(e.line, 1);
  EXPECT_EQ(e.x0, 10);
  EXPECT_EQ(e.y1, 60);
}

TEST(SwfReader, Shape4LineStylesAndGradients) {
  Bits s;
  // DefineShape4 has two rectangles, the bounds with strokes and those of the edges alone, and
  // then a flag byte. Skipping the second rectangle would misread everything after it.
  s.u16(9).rect(12, 0, 1000, 0, 1000).rect(12, 0, 1000, 0, 1000).u8(0x04);  // winding rule
  s.u8(2);
  // A linear gradient whose matrix has a scale and no rotation. The scale is 16.16 fixed point, so
  // 0x8000 is 32768/65536 = 0.5, while the translation is in whole twips.
  s.u8(0x10).ub(1, 1).ub(18, 5).sb(0x8000, 18).sb(0x8000, 18).ub(0, 1).ub(8, 5).sb(100, 8).sb(-100, 8);
  // The gradient starts on a byte boundary after the matrix. Its first byte packs spread 1
  // (reflect), interpolation 0 and a count of two stops; each stop is a ratio byte and an RGBA
  // colour.
  s.align().ub(1, 2).ub(0, 2).ub(2, 4).u8(0).rgba(0, 0, 0, 255).u8(255).rgba(255, 255, 255, 255);
  s.u8(0x13).ub(0, 1).ub(0, 1).ub(0, 5);
  // The focal point follows the stops as signed 8.8 fixed point: -128/256 = -0.5. The cast keeps
  // the two's complement bits, 0xFF80.
  s.align().ub(0, 2).ub(0, 2).ub(1, 4).u8(128).rgba(1, 1, 1, 255).u16(static_cast<uint16_t>(-128));
  s.u8(1).u16(60);
  // Sixteen bits of line flags, in order: start cap 2 (square), join 2 (miter), no fill style, no
  // horizontal scaling, no vertical scaling, no pixel hinting, five reserved bits, no close, end
  // cap 1 (none). The width in twips comes before them.
  s.ub(2, 2).ub(2, 2).ub(0, 1).ub(1, 1).ub(1, 1).ub(0, 1).ub(0, 5).ub(1, 1).ub(1, 2);
  // The miter limit is present only because the join is a miter; 3 << 8 is 3.0 in 8.8. The plain
  // colour is present because the fill flag is clear.
  s.u16(3 << 8).rgba(10, 20, 30, 40);
  s.ub(0, 4).ub(0, 4).ub(0, 6);
  const swf::Movie m = read(movie(tag(83, s.bytes()) + end()));
  const swf::Shape& shape = m.shapes.at(0);
  EXPECT_TRUE(shape.windingRule);
  const auto& g = shape.groups.at(0);
  ASSERT_EQ(g.fills.size(), 2u);
  EXPECT_EQ(g.fills[0].kind, swf::FillKind::Linear);
  EXPECT_EQ(g.fills[0].spread, swf::Spread::Reflect);
  EXPECT_DOUBLE_EQ(g.fills[0].matrix.sx, 0.5);
  EXPECT_DOUBLE_EQ(g.fills[0].matrix.tx, 100);
  EXPECT_DOUBLE_EQ(g.fills[0].matrix.ty, -100);
  ASSERT_EQ(g.fills[0].stops.size(), 2u);
  EXPECT_EQ(g.fills[0].stops[1].ratio, 255);
  EXPECT_EQ(g.fills[1].kind, swf::FillKind::FocalRadial);
  EXPECT_DOUBLE_EQ(g.fills[1].focal, -0.5);
  ASSERT_EQ(g.lines.size(), 1u);
  const swf::LineStyle& l = g.lines[0];
  EXPECT_EQ(l.width, 60);
  EXPECT_EQ(l.startCap, swf::Cap::Square);
  EXPECT_EQ(l.endCap, swf::Cap::None);
  EXPECT_EQ(l.join, swf::Join::Miter);
  EXPECT_DOUBLE_EQ(l.miterLimit, 3.0);
  EXPECT_TRUE(l.noClose);
  EXPECT_TRUE(l.nonScaling);
  EXPECT_EQ(l.color, (swf::Rgba{10, 20, 30, 40}));
}

TEST(SwfReader, MatricesOfPlacements) {
  struct Case {
    const char* name;
    bool scale, rotate;
    int32_t sx, sy, r0, r1, tx, ty;  // 16.16 and twips
  };
  const Case cases[] = {
      {"translate only", false, false, 0, 0, 0, 0, -300, 4000},
      {"scale", true, false, 0x20000, -0x8000, 0, 0, 0, 0},
      {"rotate 90", false, true, 0, 0, 0x10000, -0x10000, 20, 20},
      {"everything", true, true, 0x18000, 0x4000, -0x3000, 0x2000, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bits p;
    // The flags 0x06 say that a character and a matrix follow. PlaceObject2 stores the depth
    // before the character, here depth 1 and character 5.
    p.u8(0x06).u16(1).u16(5);
    p.ub(c.scale, 1);
    // Twenty signed bits hold every value in the table, the largest being 0x20000, or 2.0.
    if (c.scale) p.ub(20, 5).sb(c.sx, 20).sb(c.sy, 20);
    p.ub(c.rotate, 1);
    if (c.rotate) p.ub(20, 5).sb(c.r0, 20).sb(c.r1, 20);
    p.ub(16, 5).sb(c.tx, 16).sb(c.ty, 16);
    const swf::Movie m = read(movie(tag(26, p.bytes()) + showFrame() + end()));
    const auto& pc = placeAt(m, 0, 0);
    ASSERT_TRUE(pc.matrix.has_value());
    // A scale that is left out means 1.0, not the zero in the table, whereas a rotation left out
    // really is 0. That is why only the scale checks need a condition. For "everything", 0x18000 /
    // 65536 is 1.5.
    EXPECT_DOUBLE_EQ(pc.matrix->sx, c.scale ? c.sx / 65536.0 : 1.0);
    EXPECT_DOUBLE_EQ(pc.matrix->sy, c.scale ? c.sy / 65536.0 : 1.0);
    EXPECT_DOUBLE_EQ(pc.matrix->r0, c.r0 / 65536.0);
    EXPECT_DOUBLE_EQ(pc.matrix->r1, c.r1 / 65536.0);
    EXPECT_DOUBLE_EQ(pc.matrix->tx, c.tx);
    EXPECT_DOUBLE_EQ(pc.matrix->ty, c.ty);
    EXPECT_EQ(pc.depth, 1);
    EXPECT_EQ(*pc.character, 5);
  }
}

TEST(SwfReader, PlaceVariantsAndRemoves) {
  // PlaceObject with a colour transform, PlaceObject2 with one (and a name), PlaceObject3
  // with a class name and blend mode, then both removes.
  Bits p1;
  // PlaceObject stores the character first and the depth second, the reverse of PlaceObject2. The
  // three zero fields after them are an identity matrix.
  p1.u16(4).u16(2).ub(0, 1).ub(0, 1).ub(0, 5);
  // Both kinds of term are present in 10 bits each, the multipliers before the additions, although
  // the flag for additions comes first. This form has no alpha, so the reader must supply the
  // neutral multiplier 256 that mult[3] is checked for.
  p1.align().ub(1, 1).ub(1, 1).ub(10, 4).sb(128, 10).sb(256, 10).sb(0, 10).sb(-20, 10).sb(5, 10).sb(0, 10);
  Bits p2;
  // The flag 0x04 is not in 0x2A, so no matrix is stored and b.matrix must stay empty rather than
  // become an identity.
  p2.u8(0x2A).u16(3).u16(4);  // name, colour transform, character
  p2.ub(1, 1).ub(1, 1).ub(10, 4);
  for (int v : {256, 256, 256, 64}) p2.sb(v, 10);
  for (int v : {0, 0, 10, 0}) p2.sb(v, 10);
  // The length 4 takes in the terminating zero, which is how the format ends a string.
  p2.align().raw(QByteArray("arm", 4));
  Bits p3;
  // PlaceObject3 has a second flag byte: 0x0A means a class name and a blend mode. The class name
  // sits between the depth and the character, so a reader that ignores it would take its letters
  // for the character number.
  p3.u8(0x06).u8(0x0A).u16(6).raw(QByteArray("Leg", 4)).u16(4).ub(0, 1).ub(0, 1).ub(0, 5);
  p3.align().u8(3);  // blend mode
  const QByteArray tags = tag(4, p1.bytes()) + tag(26, p2.bytes()) + tag(70, p3.bytes()) + showFrame() +
                          tag(5, Bits().u16(4).u16(2).bytes()) + removeDepth(3) + showFrame() + end();
  const swf::Movie m = read(movie(tags));
  ASSERT_EQ(m.timeline.frames.size(), 2u);
  const auto& a = placeAt(m, 0, 0);
  EXPECT_EQ(*a.character, 4);
  EXPECT_EQ(a.depth, 2);
  ASSERT_TRUE(a.cxform);
  EXPECT_EQ(a.cxform->mult[0], 128);
  EXPECT_EQ(a.cxform->add[0], -20);
  EXPECT_EQ(a.cxform->mult[3], 256);
  const auto& b = placeAt(m, 0, 1);
  ASSERT_TRUE(b.cxform);
  EXPECT_EQ(b.cxform->mult[3], 64);
  EXPECT_EQ(b.cxform->add[2], 10);
  EXPECT_FALSE(b.matrix);
  const auto& c = placeAt(m, 0, 2);
  EXPECT_EQ(c.depth, 6);
  EXPECT_EQ(*c.character, 4);
  ASSERT_EQ(m.timeline.frames[1].commands.size(), 2u);
  // RemoveObject stores character 4 and then depth 2, RemoveObject2 a depth alone. Checking for 2
  // shows that the depth was taken and not the character.
  EXPECT_EQ(std::get<swf::RemoveCommand>(m.timeline.frames[1].commands[0]).depth, 2);
  EXPECT_EQ(std::get<swf::RemoveCommand>(m.timeline.frames[1].commands[1]).depth, 3);
}

TEST(SwfReader, UnknownTagsSkippedAndSpritesRead) {
  // The sprite has three ShowFrame tags and an End of its own. The main timeline must still come
  // out with one frame, so neither may act on the outer tag list.
  const QByteArray inner = place(1, 1) + showFrame() + moveTo(1, 100, 0) + showFrame() + showFrame() + end();
  // The 100-byte payload is too long for the six-bit length of a short tag header, so skipping it
  // also exercises the 32-bit length.
  const QByteArray tags = tag(69, Bits().u32(0).bytes()) + tag(77, QByteArray(100, 'x'), true) +
                          squareShape(1, 0, 0, 100, 0, 0, 0) + sprite(2, 3, inner) + tag(12, QByteArray(3, 0)) +
                          place(1, 2) + showFrame() + end();
  const swf::Movie m = read(movie(tags));
  ASSERT_EQ(m.sprites.size(), 1u);
  EXPECT_EQ(m.sprites[0].id, 2);
  EXPECT_EQ(m.sprites[0].timeline.frames.size(), 3u);
  EXPECT_EQ(m.find(2)->kind, swf::CharacterKind::Sprite);
  EXPECT_EQ(m.timeline.frames.size(), 1u);
}

TEST(SwfReader, CompressedReadsLikePlain) {
  const QByteArray tags =
      background(1, 2, 3) + squareShape(1, 0, 0, 500, 9, 8, 7) + place(1, 1, 20, 40) + showFrame() + end();
  const swf::Movie plain = read(movie(tags));
  // Frame size, rate and frame count are written out only to reach the last argument, which asks
  // for compression.
  const swf::Movie packed = read(movie(tags, 2000, 2000, 12 << 8, 1, true));
  EXPECT_TRUE(packed.compressed);
  EXPECT_EQ(packed.background, plain.background);
  ASSERT_EQ(packed.shapes.size(), 1u);
  EXPECT_EQ(packed.shapes[0].groups[0].edges.size(), plain.shapes[0].groups[0].edges.size());
  EXPECT_EQ(placeAt(packed, 0, 0).matrix->ty, 40);
}

TEST(SwfReader, BrokenFilesFailCleanly) {
  const QByteArray good = movie(squareShape(1, 0, 0, 500, 1, 1, 1) + place(1, 1) + showFrame() + end());
  QByteArray badSignature = good;
  badSignature[0] = 'X';
  // Only the signature changes, so an LZMA file is announced while the bytes behind it are still
  // the plain body.
  QByteArray zws = good;
  zws[0] = 'Z';
  QByteArray hugeDeclared = movie(showFrame(), 2000, 2000, 12 << 8, 1, true);
  // Bytes 4 to 7 are the declared uncompressed length, now 4294967295. The reader has to refuse it
  // although the compressed data itself is tiny.
  hugeDeclared[4] = hugeDeclared[5] = hugeDeclared[6] = hugeDeclared[7] = char(0xFF);
  QByteArray corruptZlib = movie(showFrame() + end(), 2000, 2000, 12 << 8, 1, true);
  // Byte 8 is the first of the compressed body. The low four bits of a zlib header must be 8 for
  // deflate, and here they are 2.
  corruptZlib[8] = 0x12;  // not a zlib header
  Bits manyStyles;        // claims 65535 fill styles and stops after one
  // A count byte of 0xFF says that the real count follows in 16 bits.
  manyStyles.u16(1).rect(4, 0, 0, 0, 0).u8(0xFF).u16(0xFFFF).u8(0).rgb(1, 1, 1);
  Bits longTag;  // a tag that says it is longer than the file
  // The low six bits, all set, mean that a 32-bit length follows; the upper bits hold tag code 2.
  longTag.u16(2 << 6 | 0x3F).u32(0x7FFFFFFF);
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty", {}},
      {"header only", good.left(8)},
      {"bad signature", badSignature},
      {"LZMA", zws},
      {"huge declared length", hugeDeclared},
      {"corrupt zlib", corruptZlib},
      {"style count beyond the tag", movie(tag(22, manyStyles.bytes()))},
      {"tag longer than file", movie(longTag.bytes())},
      {"cut inside a shape", good.left(30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    swf::Movie m;
    QString error;
    EXPECT_FALSE(swf::readMovie(c.bytes, m, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(swf::parseMovie(c.bytes), nullptr);
  }
}

TEST(SwfReader, EveryPrefixAndRandomDamageIsSafe) {
  const QByteArray inner = place(1, 1) + showFrame() + moveTo(1, 100, 0) + showFrame() + end();
  const QByteArray good = movie(background(1, 1, 1) + squareShape(1, 0, 0, 500, 1, 1, 1) + sprite(2, 2, inner) +
                                place(1, 2) + showFrame() + removeDepth(1) + showFrame() + end());
  // The bound includes the full size, so the undamaged file is read too. The result is ignored
  // because a prefix may be either accepted or refused.
  for (qsizetype n = 0; n <= good.size(); ++n) {
    swf::Movie m;
    swf::readMovie(good.left(n), m);  // must simply return
  }
  // The fixed seed gives the same damage on every run, so a failing round can be repeated.
  std::mt19937 rng(1234);
  for (int round = 0; round < 2000; ++round) {
    QByteArray damaged = good;
    const int flips = 1 + static_cast<int>(rng() % 4);
    // Positions start at 8 to keep the signature, version and length intact; otherwise many rounds
    // would end at the header and never reach the tags. Two changes may hit the same byte.
    for (int i = 0; i < flips; ++i) damaged[static_cast<qsizetype>(8 + rng() % (good.size() - 8))] = char(rng());
    // A damaged file that still parses is also played, since wrong ids or depths may only matter
    // then. The local name hides the movie() helper inside this block.
    if (auto movie = swf::parseMovie(damaged)) {
      swf::Player player(movie);
      player.seek(5);
    }
  }
  SUCCEED();
}

TEST(SwfReader, TooManyItemsIsRefused) {
  QByteArray frames;
  for (int i = 0; i < 200; ++i) frames += showFrame();
  swf::Movie m;
  swf::ReaderLimits limits;
  // The 200 frames exceed this limit of 100 and fit the later one of 1000, so the same bytes are
  // refused and then accepted by the limit alone.
  limits.maxItems = 100;
  QString error;
  EXPECT_FALSE(swf::readMovie(movie(frames + end()), m, &error, limits));
  EXPECT_TRUE(error.contains("complex"));
  limits.maxItems = 1000;
  EXPECT_TRUE(swf::readMovie(movie(frames + end()), m, &error, limits));
}

TEST(SwfReader, LzmaCompressedReadsLikePlain) {
  const QByteArray plain = movie(background(1, 2, 3) + squareShape(1, 0, 0, 500, 9, 9, 9) + place(1, 1) + showFrame());
  // The first eight bytes stay uncompressed in a packed file, so only the rest goes to the
  // encoder.
  const QByteArray body = plain.mid(8);
  // Raw LZMA1 with its 5 property bytes, as "ZWS" files carry it.
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 6);
  // The filter list must end with LZMA_VLI_UNKNOWN. It points to options, which has to stay alive
  // while the encoder is set up.
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  uint8_t props[5];
  ASSERT_EQ(lzma_properties_encode(&filters[0], props), LZMA_OK);
  lzma_stream zs = LZMA_STREAM_INIT;
  ASSERT_EQ(lzma_raw_encoder(&zs, filters), LZMA_OK);
  // The spare 1024 bytes leave room for data that grows when packed. If the output still ran full,
  // the loop would end with an error code and the check for LZMA_STREAM_END would fail.
  QByteArray packed(body.size() + 1024, 0);
  zs.next_in = reinterpret_cast<const uint8_t*>(body.data());
  zs.avail_in = static_cast<size_t>(body.size());
  zs.next_out = reinterpret_cast<uint8_t*>(packed.data());
  zs.avail_out = static_cast<size_t>(packed.size());
  lzma_ret rc;
  do rc = lzma_code(&zs, LZMA_FINISH);
  while (rc == LZMA_OK);
  ASSERT_EQ(rc, LZMA_STREAM_END);
  // avail_out is what the encoder left unused, so the difference is the packed size. It must be
  // read before the stream is released.
  packed.resize(static_cast<qsizetype>(packed.size() - zs.avail_out));
  lzma_end(&zs);
  QByteArray zws = "ZWS" + plain.mid(3, 5);
  // This size counts the packed data alone, without the five property bytes. The file is then laid
  // out as signature 0 to 2, version 3, uncompressed length 4 to 7, packed size 8 to 11,
  // properties 12 to 16, data from 17.
  zws += Bits().u32(static_cast<uint32_t>(packed.size())).bytes();
  zws += QByteArray(reinterpret_cast<const char*>(props), 5) + packed;

  swf::Movie a, b;
  QString error;
  ASSERT_TRUE(swf::readMovie(zws, a, &error)) << error.toStdString();
  ASSERT_TRUE(swf::readMovie(plain, b));
  EXPECT_TRUE(a.compressed);
  EXPECT_EQ(a.background, b.background);
  ASSERT_EQ(a.shapes.size(), 1u);
  EXPECT_EQ(a.shapes[0].groups[0].edges.size(), b.shapes[0].groups[0].edges.size());

  // Cut short, a wrong property byte or a huge declared size: refused, never a crash.
  QByteArray cut = zws.left(zws.size() / 2), badProps = zws, huge = zws;
  // Byte 12 is the first property byte, which combines three LZMA settings and cannot exceed 224,
  // so 255 is invalid.
  badProps[12] = char(0xFF);
  huge[4] = huge[5] = huge[6] = huge[7] = char(0xFF);
  for (const QByteArray& bad : {cut, badProps, huge}) {
    swf::Movie m;
    EXPECT_FALSE(swf::readMovie(bad, m));
  }
}

TEST(SwfReader, FirstBackgroundColourCounts) {
  swf::Movie m;
  // The second colour comes in a later frame and must not replace the first. The tag list has no
  // End either, and the read is still expected to succeed.
  ASSERT_TRUE(swf::readMovie(movie(background(1, 2, 3) + showFrame() + background(4, 5, 6) + showFrame()), m));
  EXPECT_EQ(m.background, (swf::Rgba{1, 2, 3, 255}));
}
