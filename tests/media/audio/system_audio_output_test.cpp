#include "system_audio_output.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio_player.h"
#include "mp3_length.h"
#include "wait_for.h"

namespace {

const QString kClip = QStringLiteral(TARVELO_TEST_CLIP);
constexpr int kClipMs = 1000;
constexpr int kGenerousMs = 20000;

struct RealPlayer {
  explicit RealPlayer(std::unique_ptr<media::AudioOutput> out = media::makeSystemAudioOutput())
      : player(std::make_unique<media::AudioPlayer>(std::move(out))) {
    player->done = [c = count] { ++*c; };
    player->setDeviceType("MPEGVideo");
  }
  std::shared_ptr<int> count = std::make_shared<int>(0);
  std::unique_ptr<media::AudioPlayer> player;
};

TEST(SystemAudio, ClipPlaysToItsEndAndRaisesDoneOnce) {
  RealPlayer p;
  p.player->setFileName(kClip);
  p.player->setCommand("Open");
  QElapsedTimer clock;
  clock.start();
  p.player->setCommand("play");
  ASSERT_TRUE(waitFor([&] { return *p.count > 0; }, kGenerousMs));
  EXPECT_GE(clock.elapsed(), kClipMs / 2) << "the clip ended before it could have been heard";
  spin(500);
  EXPECT_EQ(*p.count, 1);

  // Opened again after its end, it plays from its start once more.
  p.player->setCommand("open");
  p.player->setCommand("play");
  ASSERT_TRUE(waitFor([&] { return *p.count > 1; }, kGenerousMs));
  EXPECT_EQ(*p.count, 2);
}

TEST(SystemAudio, NoDoneAfterCloseOrForAMissingFile) {
  RealPlayer p;
  p.player->setFileName(kClip);
  p.player->setCommand("open");
  p.player->setCommand("play");
  spin(200);
  p.player->setCommand("close");
  spin(kClipMs + 1500);
  EXPECT_EQ(*p.count, 0);

  p.player->setFileName("/no/such/folder/dede1.mp3");
  p.player->setCommand("open");
  p.player->setCommand("play");
  spin(1500);
  p.player->setCommand("pause");
  p.player->setCommand("close");
  EXPECT_EQ(*p.count, 0);
}

TEST(SystemAudio, PausedClipWaitsAndPlaysOnToItsEnd) {
  RealPlayer p;
  p.player->setFileName(kClip);
  p.player->setCommand("open");
  p.player->setCommand("play");
  spin(300);
  p.player->setCommand("pause");
  spin(kClipMs + 500);
  EXPECT_EQ(*p.count, 0);
  p.player->setCommand("play");
  ASSERT_TRUE(waitFor([&] { return *p.count > 0; }, kGenerousMs));
  EXPECT_EQ(*p.count, 1);
}

TEST(SystemAudio, DestroyedMidClipRaisesNothingLater) {
  RealPlayer p;
  p.player->setFileName(kClip);
  p.player->setCommand("open");
  p.player->setCommand("play");
  spin(300);
  p.player.reset();
  spin(kClipMs + 500);
  EXPECT_EQ(*p.count, 0);
}

// Lets the player's queued events run (Done comes after the event that ended the clip returns).
void settle() { QCoreApplication::processEvents(); }

// The silent sink's clock, stepped by the test: it records each time the sink sets it running.
struct SteppedClock : media::SilentClock {
  void start(std::int64_t ms) override {
    starts.push_back(ms);
    wakeAt = now + ms;
    since = now;
  }
  void stop() override { wakeAt = -1; }
  std::int64_t elapsedMs() const override { return now - since; }
  void pass(std::int64_t ms) {
    now += ms;
    if (wakeAt >= 0 && now >= wakeAt) {
      wakeAt = -1;
      onWake();
    }
  }
  std::vector<std::int64_t> starts;
  std::int64_t now = 0, since = 0, wakeAt = -1;
};

// The silent sink on its own, whatever devices this machine has: the clip lasts its length, a pause holds it to
// the millisecond.
TEST(SystemAudio, SilentSinkTimesTheClipAndKeepsPausedTime) {
  auto owned = std::make_unique<SteppedClock>();
  SteppedClock& clock = *owned;
  RealPlayer p(media::makeSystemAudioOutput(media::SinkChoice::SilentTimer, std::move(owned)));
  const std::int64_t length = media::mp3LengthMs(kClip);
  ASSERT_GT(length, 300);
  p.player->setFileName(kClip);
  p.player->setCommand("open");
  EXPECT_EQ(p.player->position(), 0);
  p.player->setCommand("play");
  clock.pass(300);
  EXPECT_EQ(p.player->position(), 300);
  p.player->pause();
  // Where the clip stands is what has played of it, and a pause holds it there: the captions follow it.
  EXPECT_FALSE(p.player->playing());
  clock.pass(10 * kClipMs);
  EXPECT_EQ(p.player->position(), 300) << "held where it stopped";
  settle();
  EXPECT_EQ(*p.count, 0);
  EXPECT_EQ(p.player->position(), 300);
  p.player->resume();
  EXPECT_TRUE(p.player->playing());
  EXPECT_EQ(clock.starts, (std::vector<std::int64_t>{length, length - 300})) << "played on from where it stopped";
  clock.pass(100);
  EXPECT_EQ(p.player->position(), 400);
  clock.pass(length - 401);
  settle();
  EXPECT_EQ(*p.count, 0);
  clock.pass(1);
  settle();
  EXPECT_EQ(*p.count, 1);
  EXPECT_FALSE(p.player->playing());
  EXPECT_EQ(p.player->openClip(), kClip);
  p.player->setCommand("close");
  EXPECT_EQ(p.player->position(), -1);
  EXPECT_EQ(p.player->openClip(), "");

  p.player->setFileName("/no/such/folder/kiz.mp3");
  p.player->setCommand("open");
  p.player->setCommand("play");
  clock.pass(10 * kClipMs);
  settle();
  EXPECT_EQ(clock.starts.size(), 2u) << "a clip that cannot be read does not run";
  EXPECT_EQ(*p.count, 1);
}

// Qt Multimedia's player on its own, whatever devices this machine has. Without a device its fake sink may
// hurry through the clip, so only the count of Done is checked here, not when it comes.
TEST(SystemAudio, QtPlayerRaisesDoneOnceAndNoneForAMissingFile) {
  RealPlayer p(media::makeSystemAudioOutput(media::SinkChoice::QtPlayer));
  p.player->setFileName(kClip);
  p.player->setCommand("open");
  p.player->setCommand("play");
  ASSERT_TRUE(waitFor([&] { return *p.count > 0; }, kGenerousMs));
  spin(300);
  EXPECT_EQ(*p.count, 1);

  p.player->setFileName("/no/such/folder/kiz.mp3");
  p.player->setCommand("close");
  p.player->setCommand("open");
  p.player->setCommand("play");
  spin(1000);
  EXPECT_EQ(*p.count, 1);

  p.player->setFileName(kClip);
  p.player->setCommand("open");
  p.player->setCommand("play");
  p.player.reset();  // gone mid-clip: nothing may follow
  spin(kClipMs + 500);
  EXPECT_EQ(*p.count, 1);
}

}  // namespace
