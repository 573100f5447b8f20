#include <gtest/gtest.h>

#include <QCoreApplication>

#include "audio_player.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  media::preferGStreamerBackend();
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
