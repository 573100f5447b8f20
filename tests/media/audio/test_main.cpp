/*
 * Runs the linked tests under one QCoreApplication, created after the process has been prepared.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/process.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  app::prepareProcess(app::Display::Windows);  // the program's own sound backend
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
