#include "system_audio_output.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <memory>

#include "audio_player.h"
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

// The silent sink on its own, whatever devices this machine has: the clip lasts its length, a pause holds it.
TEST(SystemAudio, SilentSinkTimesTheClipAndKeepsPausedTime) {
  RealPlayer p(media::makeSystemAudioOutput(media::SinkChoice::SilentTimer));
  p.player->setFileName(kClip);
  p.player->setCommand("open");
  QElapsedTimer clock;
  clock.start();
  p.player->setCommand("play");
  spin(300);
  p.player->setCommand("pause");
  spin(kClipMs);
  EXPECT_EQ(*p.count, 0);
  p.player->setCommand("play");
  ASSERT_TRUE(waitFor([&] { return *p.count > 0; }, kGenerousMs));
  EXPECT_GE(clock.elapsed(), 2 * kClipMs - 100);

  p.player->setFileName("/no/such/folder/kiz.mp3");
  p.player->setCommand("open");
  p.player->setCommand("play");
  spin(300);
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
