#include "audio_player.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <memory>

#include "wait_for.h"

namespace {

// Records what the player asks of the device; the test decides when a clip ends.
struct FakeOutput : media::AudioOutput {
  explicit FakeOutput(QStringList* log) : log(log) {}
  void open(const QString& path) override { log->append("open " + path); }
  void play() override { log->append("play"); }
  void pause() override { log->append("pause"); }
  void close() override { log->append("close"); }
  std::int64_t position() const override { return at; }
  void end() {
    if (onEnd) onEnd();
  }
  QStringList* log;
  std::int64_t at = 0;  // where the device says the clip is
};

class AudioPlayerTest : public ::testing::Test {
 protected:
  AudioPlayerTest() {
    auto out = std::make_unique<FakeOutput>(&log);
    fake = out.get();
    player = std::make_unique<media::AudioPlayer>(std::move(out));
    player->done = [this] { ++doneCount; };
    player->setDeviceType("MPEGVideo");
  }
  void settle() { QCoreApplication::processEvents(); }
  void command(const char* word) { player->setCommand(QString::fromUtf8(word)); }

  QStringList log;
  FakeOutput* fake = nullptr;
  std::unique_ptr<media::AudioPlayer> player;
  int doneCount = 0;
};

TEST_F(AudioPlayerTest, CommandWordsIgnoreLetterCaseAndUnknownWords) {
  player->setFileName("/clips/dede1.mp3");
  command("Open");
  command("PLAY");
  command("Pause");
  command("pLaY");
  command("Close");
  command("stop");
  command("seek");
  command("");
  player->setFileName("/clips/kiz.mp3");
  command("open");
  EXPECT_EQ(log, QStringList({"open /clips/dede1.mp3", "play", "pause", "play", "close", "open /clips/kiz.mp3"}));
}

TEST_F(AudioPlayerTest, CommandsThatDoNotApplyDoNothing) {
  command("pause");
  command("close");
  command("play");
  EXPECT_TRUE(log.isEmpty());
  player->setFileName("/clips/kiz.mp3");
  command("open");
  command("pause");  // open but not playing
  command("play");
  command("play");  // already playing
  command("close");
  command("close");  // already closed
  command("play");
  EXPECT_EQ(log, QStringList({"open /clips/kiz.mp3", "play", "close"}));
  fake->end();
  settle();
  EXPECT_EQ(doneCount, 0);
}

// pause() and resume() are "pause" and the "play" that follows it, and nothing else: resume() never starts a clip
// that is not held. The position is the device's while a clip is open.
TEST_F(AudioPlayerTest, PauseResumeAndPositionFollowTheClip) {
  fake->at = 1234;
  EXPECT_EQ(player->position(), -1);
  player->setFileName("/clips/dede1.mp3");
  command("open");
  EXPECT_EQ(player->position(), 1234);
  player->resume();  // ready, not held: nothing
  player->pause();   // not playing: nothing
  EXPECT_FALSE(player->paused());
  command("play");
  player->pause();
  EXPECT_TRUE(player->paused());
  player->pause();
  player->resume();
  EXPECT_FALSE(player->paused());
  player->resume();
  fake->end();
  settle();
  EXPECT_EQ(doneCount, 1);
  player->resume();  // at its end: a new start is "play", not resume()
  command("close");
  EXPECT_EQ(player->position(), -1);
  EXPECT_EQ(log, QStringList({"open /clips/dede1.mp3", "play", "pause", "play", "close"}));
}

TEST_F(AudioPlayerTest, DoneOncePerClipThatPlayedToItsEndAfterTheEventReturns) {
  player->setFileName("/clips/dede1.mp3");
  command("Open");
  command("play");
  fake->end();
  EXPECT_EQ(doneCount, 0) << "Done comes as an event of its own";
  settle();
  EXPECT_EQ(doneCount, 1);
  fake->end();  // a second end of the same clip
  settle();
  EXPECT_EQ(doneCount, 1);

  // Paused and played on, the clip still gives exactly one Done at its end.
  player->setFileName("/clips/cocuk1.mp3");
  command("Close");
  command("Open");
  command("play");
  command("pause");
  command("play");
  fake->end();
  settle();
  EXPECT_EQ(doneCount, 2);
}

TEST_F(AudioPlayerTest, NoDoneAfterPauseOrClose) {
  player->setFileName("/clips/dede1.mp3");
  command("Open");
  command("play");
  command("pause");
  fake->end();
  settle();
  EXPECT_EQ(doneCount, 0);
  command("close");
  fake->end();
  settle();
  EXPECT_EQ(doneCount, 0);
}

TEST_F(AudioPlayerTest, StaleEndAfterReopenGivesNoDone) {
  player->setFileName("/clips/dede1.mp3");
  command("Open");
  command("play");
  fake->end();  // queued Done for dede1 ...
  command("close");
  command("Open");  // ... but the story restarted before it arrived
  command("play");
  settle();
  EXPECT_EQ(doneCount, 0);

  // A late end while the new clip is open but not yet played is not the new clip's end either.
  command("open");
  fake->end();
  settle();
  EXPECT_EQ(doneCount, 0);
  command("play");
  fake->end();
  settle();
  EXPECT_EQ(doneCount, 1);
}

TEST_F(AudioPlayerTest, DestroyedPlayerStopsTheClipAndRaisesNothingLater) {
  auto count = std::make_shared<int>(0);
  player->done = [count] { ++*count; };
  player->setFileName("/clips/kiz.mp3");
  command("open");
  command("play");
  fake->end();
  player.reset();
  EXPECT_EQ(log.last(), "close");
  settle();
  EXPECT_EQ(*count, 0);
}

}  // namespace
