// Frame actions driving the playhead, and timeline control written as ActionScript 2 method calls, as a Flash compiler
// emits it: this.stop(), _root.gotoAndStop(4), _parent.gotoAndPlay("label"), mc.gotoAndStop(3), tellTarget, variables,
// registers and the branches of a preloader. Everything else is stepped over.
#include "actions.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "bytes.h"
#include "painting.h"
#include "swf.h"

using namespace swftest;

namespace {

// PlaceObject2 placing `id` at `depth` with an instance name.
QByteArray placeNamed(uint16_t depth, uint16_t id, const char* name, int32_t tx, int32_t ty) {
  Bits p;
  p.u8(0x26).u16(depth).u16(id);
  p.ub(0, 1).ub(0, 1).ub(20, 5).sb(tx, 20).sb(ty, 20);
  p.raw(cString(name));
  return tag(26, p.bytes());
}

// obj.method(args...) as Flash compiles it: the arguments last to first, their count, the object, the name.
QByteArray callOn(const QByteArray& object, const char* method, const QByteArray& args = {}, int count = 0) {
  return args + pushInt(count) + object + pushString(method) + callMethod() + pop();
}
QByteArray variable(const char* name) { return pushString(name) + getVariable(); }

// The frame the sprite shows: its blue square steps 5 px right each frame, in the lower half of a 30 x 10 image.
int spriteFrame(const swf::Player& player) {
  QImage img(30, 10, QImage::Format_RGB32);
  QPainter p(&img);
  player.paint(p, QRectF(0, 0, 30, 10));
  for (int x = 0; x < 30; ++x)
    if ((img.pixel(x, 7) & 0xFFFFFF) == 0x0000FF) return x / 5;
  return -1;
}

}  // namespace

TEST(SwfScript, MethodCallsDriveTheTimelinesTheyName) {
  // The main timeline has five frames, its red square stepping right; on it, a sprite named "mc" of four frames,
  // its blue square stepping right. Actions go into the frames as given; both playheads are read after each advance.
  const QByteArray pooledStop = constantPool({"this", "stop"}) + pushInt(0) + pushConstant(0) + getVariable() +
                                pushConstant(1) + callMethod() + pop();
  const QByteArray registerStop = variable("this") + storeRegister(1) + pop() + callOn(pushRegister(1), "stop");
  // if (_framesloaded >= _totalframes) gotoAndPlay(3); else gotoAndPlay(1);
  const QByteArray thenPart = actionGoto(2) + actionPlay();
  const QByteArray elsePart = actionGoto(0) + actionPlay();
  const QByteArray jumpOverElse = record(0x99, Bits().u16(static_cast<uint16_t>(elsePart.size())).bytes());
  const QByteArray preloader =
      variable("_framesloaded") + variable("_totalframes") + op(0x48) +
      record(0x9D, Bits().u16(static_cast<uint16_t>(thenPart.size() + jumpOverElse.size())).bytes()) + thenPart +
      jumpOverElse + elsePart;
  const struct {
    const char* name;
    QByteArray root[5];
    QByteArray sprite[4];
    std::vector<int> rootFrames, spriteFrames;  // after 1, 2, ... advances
  } cases[] = {
      {"nothing said", {}, {}, {1, 2, 3, 4, 0}, {1, 2, 3, 0, 1}},
      {"this.stop()", {{}, {}, doAction(callOn(variable("this"), "stop"))}, {}, {1, 2, 2, 2}, {1, 2, 3, 0}},
      {"this.stop() through the constant pool", {}, {{}, {}, doAction(pooledStop)}, {1, 2, 3, 4}, {1, 2, 2, 2}},
      {"a register holding this", {}, {{}, doAction(registerStop)}, {1, 2, 3}, {1, 1, 1}},
      {"a variable holding this",
       {{}, doAction(pushString("self") + variable("this") + op(0x3C) + callOn(variable("self"), "stop"))},
       {},
       {1, 1, 1},
       {1, 2, 3}},
      {"_root.gotoAndStop(4) from the sprite",
       {},
       {{}, doAction(callOn(variable("_root"), "gotoAndStop", pushInt(4), 1))},
       {3, 3, 3, 3, 3},
       {1, 2, 3, 0, 1}},
      {"_parent.gotoAndStop(\"son\") from the sprite",
       {{}, {}, {}, frameLabel("son")},
       {{}, {}, doAction(callOn(variable("_parent"), "gotoAndStop", pushString("son"), 1))},
       {1, 3, 3, 3, 3},
       {1, 2, 3, 0, 1}},
      {"mc.gotoAndStop(3) from the main timeline",
       {doAction(callOn(variable("mc"), "gotoAndStop", pushInt(3), 1))},
       {},
       {1, 2, 3, 4, 0, 1},
       {2, 2, 2, 2, 2, 2}},
      {"_root.mc.stop() through a member",
       {{}, doAction(callOn(variable("_root") + pushString("mc") + getMember(), "stop"))},
       {},
       {1, 2, 3, 4, 0},
       {1, 1, 1, 1, 1}},
      {"a slash path", {{}, doAction(callOn(variable("/mc"), "stop"))}, {}, {1, 2, 3}, {1, 1, 1}},
      {"tellTarget(\"/mc\") nextFrame()",
       {{}, doAction(actionSetTarget("/mc") + actionNext() + actionSetTarget(""))},
       {},
       {1, 2, 3, 4, 0},
       {2, 2, 2, 2, 2}},
      {"gotoAndStop(3) as a function",
       {{}, doAction(pushInt(3) + pushInt(1) + pushString("gotoAndStop") + callFunction() + pop())},
       {},
       {2, 2, 2},
       {1, 2, 3}},
      {"a preloader's branch", {doAction(preloader)}, {}, {3, 4, 2, 3}, {1, 2, 3, 0}},
      {"an unknown instance", {{}, doAction(callOn(variable("yok"), "stop"))}, {}, {1, 2, 3, 4}, {1, 2, 3, 0}},
      {"the main timeline has no parent",
       {{}, doAction(callOn(variable("_parent"), "stop"))},
       {},
       {1, 2, 3},
       {1, 2, 3}},
      {"an unknown method", {{}, doAction(callOn(variable("this"), "stopAll"))}, {}, {1, 2, 3}, {1, 2, 3}},
      {"initialising actions do not drive the timeline", {doInitAction(2, actionStop())}, {}, {1, 2, 3}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray inner;
    for (int f = 0; f < 4; ++f) inner += c.sprite[f] + (f == 0 ? place(1, 3) : moveTo(1, 100 * f, 0)) + showFrame();
    QByteArray tags = background(255, 255, 255) + squareShape(1, 0, 0, 100, 255, 0, 0) +
                      squareShape(3, 0, 0, 100, 0, 0, 255) + sprite(2, 4, inner + end());
    for (int f = 0; f < 5; ++f)
      tags += c.root[f] + (f == 0 ? place(1, 1) + placeNamed(2, 2, "mc", 0, 100) : moveTo(1, 100 * f, 0)) + showFrame();
    auto m = parse(movie(tags + end(), 600, 200, 12 << 8, 5));
    ASSERT_NE(m, nullptr);
    swf::Player player(m);
    for (size_t i = 0; i < c.rootFrames.size(); ++i) {
      player.advance();
      EXPECT_EQ(player.currentFrame(), c.rootFrames[i]) << "main timeline after " << i + 1 << " advances";
      EXPECT_EQ(spriteFrame(player), c.spriteFrames[i]) << "sprite after " << i + 1 << " advances";
    }
  }
}

TEST(SwfScript, ATimelineMayTakeAwayTheOneThatToldIt) {
  // The sprite comes on the second frame and sends the main timeline back to the first, where it is not: it goes
  // while its own actions are still being read, and the rest of them are dropped.
  const QByteArray inner = doAction(callOn(variable("_parent"), "gotoAndStop", pushInt(1), 1) + actionStop() +
                                    callOn(variable("_root"), "gotoAndStop", pushInt(3), 1)) +
                           place(1, 3) + showFrame() + end();
  auto m = parse(movie(background(255, 255, 255) + squareShape(1, 0, 0, 100, 255, 0, 0) +
                           squareShape(3, 0, 0, 100, 0, 0, 255) + sprite(2, 1, inner) + place(1, 1) + showFrame() +
                           placeNamed(2, 2, "mc", 0, 100) + showFrame() + showFrame() + end(),
                       600, 200, 12 << 8, 3));
  ASSERT_NE(m, nullptr);
  swf::Player player(m);
  for (int i = 0; i < 3; ++i) {
    player.advance();
    EXPECT_EQ(player.currentFrame(), 0);
    EXPECT_EQ(spriteFrame(player), -1);
  }
  EXPECT_TRUE(player.stopped());
}

namespace {

// push <integer>; GotoFrame2 (play flag as given): frame numbers count from 1 there.
QByteArray actionGoto2(int32_t frameFrom1, bool play) {
  return pushInt(frameFrom1) + record(0x9F, Bits().u8(play).bytes());
}
// Something the player does not run: push "x"; GetVariable; Pop.
QByteArray actionNoise() { return pushString("x") + getVariable() + pop(); }

// A frame of the main timeline that moves the square at depth 1 to x = 100 * n twips.
QByteArray step(int n) { return moveTo(1, 100 * n, 0); }

}  // namespace

TEST(SwfActions, FrameActionsDriveThePlayhead) {
  // Five frames; the square steps right each frame. Actions go into the frames as given
  // and the playhead is read after each advance.
  const struct {
    const char* name;
    QByteArray actions[5];
    std::vector<int> frames;  // after 1, 2, ... advances
    bool stops;
  } cases[] = {
      {"no actions loop", {}, {1, 2, 3, 4, 0, 1}, false},
      {"stop at the third frame holds it", {{}, {}, doAction(actionStop())}, {1, 2, 2, 2, 2, 2}, true},
      {"stop among skipped actions", {{}, doAction(actionNoise() + actionStop() + actionNoise())}, {1, 1, 1}, true},
      {"gotoAndStop by number", {doAction(actionGoto(3) + actionStop())}, {3, 3, 3}, true},
      {"gotoAndPlay by label",
       {frameLabel("Bitis"), doAction(actionGotoLabel("bitis") + actionPlay())},
       {0, 0, 0},
       false},
      {"goto by a pushed number", {{}, doAction(actionGoto2(5, false))}, {4, 4, 4}, true},
      {"goto by a pushed number, playing", {{}, {}, doAction(actionGoto2(1, true))}, {1, 0, 1, 0}, false},
      {"next frame", {{}, doAction(actionNext())}, {2, 2, 2}, true},
      {"previous frame", {{}, {}, doAction(actionPrev())}, {1, 1, 1}, true},
      {"an unknown label does nothing", {{}, doAction(actionGotoLabel("yok"))}, {1, 2, 3}, false},
      {"a goto's target frame runs its actions", {doAction(actionGoto(2)), {}, doAction(actionStop())}, {2, 2}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray tags = background(255, 255, 255) + squareShape(1, 0, 0, 100, 255, 0, 0);
    for (int f = 0; f < 5; ++f) {
      QByteArray frame = f == 0 ? place(1, 1) : step(f);
      // A label names the frame it is in; put it first.
      tags += c.actions[f] + frame + showFrame();
    }
    auto m = parse(movie(tags + end(), 600, 100, 12 << 8, 5));
    swf::Player player(m);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      player.advance();
      EXPECT_EQ(player.currentFrame(), c.frames[i]) << "after " << i + 1 << " advances";
    }
    EXPECT_EQ(player.stopped(), c.stops);
    // seek() replays the same way, actions included.
    swf::Player sought(m);
    sought.seek(static_cast<int>(c.frames.size()));
    EXPECT_EQ(sought.currentFrame(), c.frames.back());
    EXPECT_EQ(paint(sought, 30, 5), paint(player, 30, 5));
  }
}

TEST(SwfActions, SpriteStopsOnItsOwnAndStoppedWaitsForIt) {
  // The main timeline stops at once; a sprite inside runs three frames, then stops.
  const QByteArray inner = place(1, 1) + showFrame() + moveTo(1, 100, 0) + showFrame() + moveTo(1, 200, 0) +
                           doAction(actionStop()) + showFrame() + moveTo(1, 300, 0) + showFrame() + end();
  auto m = parse(movie(squareShape(1, 0, 0, 100, 255, 0, 0) + sprite(2, 4, inner) + place(1, 2) +
                           doAction(actionStop()) + showFrame() + showFrame() + end(),
                       600, 100, 12 << 8, 2));
  swf::Player player(m);
  EXPECT_FALSE(player.stopped());
  player.advance();
  EXPECT_FALSE(player.stopped());
  player.advance();
  EXPECT_TRUE(player.stopped());
  const QImage held = paint(player, 30, 5);
  EXPECT_EQ(held.pixel(11, 2) & 0xFFFFFF, 0xFF0000u);  // the square at 10..15 px
  player.advance();
  EXPECT_EQ(paint(player, 30, 5), held);
  EXPECT_TRUE(player.takeChanged(QRectF(0, 0, 30, 5)).intersects(QRect(10, 0, 5, 5)));
  EXPECT_TRUE(player.takeChanged(QRectF(0, 0, 30, 5)).isEmpty());
  player.advance();
  EXPECT_TRUE(player.takeChanged(QRectF(0, 0, 30, 5)).isEmpty()) << "a stopped movie changes nothing";
}
