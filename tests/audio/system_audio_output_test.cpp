/*
 * Plays a real clip through AudioPlayer and the system's audio output, and checks how often `done`
 * is raised. Each test sends command words, lets real time pass with `waitFor` or `spin`, and then
 * reads the counter in RealPlayer. The time limits are loose on purpose of slow machines, but the
 * shorter waits rest on the clip's length in `kClipMs`. The last test runs only where there is no
 * sound device.
 */
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <memory>

#include "audio_player.h"
#include "wait_for.h"

namespace {

const QString kClip = QStringLiteral(TARVELO_TEST_CLIP);
constexpr int kClipMs = 1000;
constexpr int kGenerousMs = 20000;

struct RealPlayer {
  RealPlayer() : player(std::make_unique<media::AudioPlayer>(media::makeSystemAudioOutput())) {
    // The callback holds its own share of the counter, so the counter can still be read after the
    // player is destroyed, and a late call would be counted rather than write to freed memory.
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
  // Half the length is enough to tell real playing from an end reported at once.
  EXPECT_GE(clock.elapsed(), kClipMs / 2) << "the clip ended before it could have been heard";
  // Time for a wrongly repeated `done` to show up.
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
  // About 800 ms of the clip were left at the close; 2500 ms is well past the point where it would
  // have ended.
  spin(kClipMs + 1500);
  EXPECT_EQ(*p.count, 0);

  // A file that cannot be opened must stay silent through the whole series of commands, with no
  // `done` to stand for its end.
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
  // Some 700 ms were left when it was paused, so a clip that ran on would have ended within these
  // 1500 ms.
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

// Where no sound device exists and the backend cannot play without one, the clip is timed by its length.
TEST(SystemAudio, SilentSinkTimesTheClipAndKeepsPausedTime) {
  if (!QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "a sound device is present";
  const QByteArray backend = qgetenv("QT_MEDIA_BACKEND");
  qputenv("QT_MEDIA_BACKEND", "none-that-plays-silently");
  RealPlayer p;
  // Only the construction of the player runs under the changed backend name.
  qputenv("QT_MEDIA_BACKEND", backend);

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
  // 300 ms played, 1000 paused and 700 still to play make 2000, less 100 for timer tolerance. If
  // the pause counted as playing, the end would come at about 1000.
  EXPECT_GE(clock.elapsed(), 2 * kClipMs - 100);

  p.player->setFileName("/no/such/folder/kiz.mp3");
  p.player->setCommand("open");
  p.player->setCommand("play");
  spin(300);
  // Still the one from the first clip: the missing file adds none.
  EXPECT_EQ(*p.count, 1);
}

}  // namespace
