// What the movie tests look at: a movie read from bytes, a player's frame painted into an image, and colours
// compared with a tolerance for anti-aliasing and rounding.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdlib>
#include <memory>
#include <string>

#include "swf.h"

namespace swftest {

// The movie of `bytes`; a file the reader refuses fails the test that made it, with the reader's reason.
inline std::shared_ptr<const swf::Movie> parse(const QByteArray& bytes) {
  QString error;
  auto m = swf::parseMovie(bytes, &error);
  EXPECT_NE(m, nullptr) << error.toStdString();
  return m;
}

// The player's current frame fitted into a w x h image that starts out transparent (black without alpha).
inline QImage paint(const swf::Player& player, int w, int h, QImage::Format format = QImage::Format_ARGB32) {
  QImage img(w, h, format);
  img.fill(Qt::transparent);
  QPainter p(&img);
  player.paint(p, QRectF(0, 0, w, h));
  return img;
}

// Whether each of the three colour channels lies within `tolerance` of the wanted colour's; alpha is not compared.
inline bool near(QRgb c, QRgb want, int tolerance = 3) {
  return std::abs(qRed(c) - qRed(want)) <= tolerance && std::abs(qGreen(c) - qGreen(want)) <= tolerance &&
         std::abs(qBlue(c) - qBlue(want)) <= tolerance;
}
inline bool near(QRgb c, int r, int g, int b, int tolerance = 3) { return near(c, qRgb(r, g, b), tolerance); }

// A colour as #rrggbb, for failure messages.
inline std::string hex(QRgb c) {
  return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')).toStdString();
}

}  // namespace swftest
