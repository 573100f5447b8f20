// The length of an MP3 clip read from its frames: the test clip, the narration clips, and what is no clip.
#include "mp3_length.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

namespace {

TEST(Mp3Length, FramesOfTheTestClipAndNoneElsewhere) {
  // The clip holds one second of sound; lame adds its own delay and padding of a few dozen milliseconds.
  const auto ms = media::mp3LengthMs(QStringLiteral(TARVELO_TEST_CLIP));
  EXPECT_GE(ms, 1000);
  EXPECT_LE(ms, 1150);
  EXPECT_EQ(media::mp3LengthMs(QStringLiteral("/no/such/clip.mp3")), -1);
  EXPECT_EQ(media::mp3LengthMs(QByteArray("ID3 not really an mp3 \xff\xfb")), -1);
  EXPECT_EQ(media::mp3LengthMs(QByteArray()), -1);
}

TEST(Mp3Length, NarrationClipsLastFifteenToFortySeconds) {
  for (const char* name : {"dede1", "cocuk1", "dede2", "cocuk2", "kiz"}) {
    const auto ms = media::mp3LengthMs(QStringLiteral(TARVELO_NARRATION_DIR "/%1.mp3").arg(name));
    EXPECT_GE(ms, 15000) << name;
    EXPECT_LE(ms, 40500) << name;  // a frame or two of encoder padding over the 40 s
  }
}

}  // namespace
