// The characters' movies as the game shows them: each one loads, moves, loops without a
// jump, and leaves calm the places where the screens put their buttons.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "swf.h"

namespace {

struct MovieCase {
  const char* name;
  int width, height;  // pixels the screen gives the movie
};

// The game's box on the path, the story screen and the instructions screen.
const MovieCase kGame[] = {
    {"kc_sol_dur.swf", 89, 89}, {"kc_sag_dur.swf", 89, 89}, {"kc_sol.swf", 89, 89}, {"kc_sag.swf", 89, 89}};
const MovieCase kStory[] = {{"dc.swf", 641, 476}, {"dc_d_k.swf", 641, 476}, {"dc_c_k.swf", 641, 476}};
const MovieCase kGirl[] = {{"kizS.swf", 641, 481}, {"kizK.swf", 641, 481}};

std::shared_ptr<const swf::Movie> load(const char* name) {
  return swf::loadMovieFile(QStringLiteral(MOVIE_DIR "/") + QString::fromLatin1(name));
}

QImage paint(const swf::Player& player, int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  player.paint(p, QRectF(0, 0, w, h));
  return img;
}

// Mean absolute difference of the colour channels over a rectangle, 0..255.
double difference(const QImage& a, const QImage& b, QRect r = {}) {
  if (r.isNull()) r = a.rect();
  int64_t sum = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x)
      sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) +
             std::abs(qBlue(p[x]) - qBlue(q[x]));
  }
  return static_cast<double>(sum) / (3.0 * r.width() * r.height());
}

// Every frame of one pass, then frame N (the first again, after the loop).
std::vector<QImage> frames(const std::shared_ptr<const swf::Movie>& movie, int w, int h) {
  swf::Player player(movie);
  const int n = static_cast<int>(movie->timeline.frames.size());
  std::vector<QImage> out;
  for (int f = 0; f <= n; ++f) {
    out.push_back(paint(player, w, h));
    player.advance();
  }
  return out;
}

// Loads, moves and loops without a jump; `calm` (screen pixels), if given, never changes.
void checkMovie(const MovieCase& c, QRect calm = {}) {
  SCOPED_TRACE(c.name);
  auto movie = load(c.name);
  ASSERT_NE(movie, nullptr) << "missing or unreadable";
  const int n = static_cast<int>(movie->timeline.frames.size());
  ASSERT_GT(n, 1);
  EXPECT_TRUE(swf::Player(movie).animates());
  const double rate = swf::Player(movie).frameRate();
  EXPECT_GE(rate, 12);
  EXPECT_LE(rate, 24);

  const std::vector<QImage> img = frames(movie, c.width, c.height);
  // After one pass every clip inside is back at its start too.
  EXPECT_LT(difference(img[n], img[0]), 0.01);
  // The step from the last frame to the first is no bigger than the movie's own steps.
  double largestStep = 0, total = 0;
  for (int f = 1; f < n; ++f) {
    const double d = difference(img[f - 1], img[f]);
    largestStep = std::max(largestStep, d);
    total += d;
  }
  EXPECT_GT(total, 0) << "nothing moves";
  EXPECT_LE(difference(img[n - 1], img[n]), largestStep + 0.01);
  if (!calm.isNull()) {
    for (int f = 1; f < n; ++f) {
      EXPECT_LT(difference(img[0], img[f], calm), 0.05) << "frame " << f;
    }
  }
}

class Movies : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char arg0[] = "movies_tests";
    static char* argv[] = {arg0, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
  }
};

TEST_F(Movies, GameMoviesAreSquareOnThePath) {
  for (const MovieCase& c : kGame) {
    SCOPED_TRACE(c.name);
    auto movie = load(c.name);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->frameSize.width(), movie->frameSize.height());
    EXPECT_EQ((movie->background.r << 16) | (movie->background.g << 8) | movie->background.b, 0xE8C88E);
    swf::Player player(movie);
    for (int f = 0; f < 6; ++f, player.advance()) {
      const QImage img = paint(player, c.width, c.height);
      for (QPoint p : {QPoint(0, 0), QPoint(88, 0), QPoint(0, 88), QPoint(88, 88)})
        EXPECT_EQ(img.pixel(p) & 0xFFFFFF, 0xE8C88Eu) << "corner " << p.x() << "," << p.y();
    }
  }
}

TEST_F(Movies, GameMoviesLoop) {
  for (const MovieCase& c : kGame) checkMovie(c);
}

TEST_F(Movies, StoryMoviesLoopAndKeepTheButtonsCalm) {
  // "Başla" and "Durdur" stand at x 144-358, y 400-444.
  for (const MovieCase& c : kStory) checkMovie(c, QRect(QPoint(144, 400), QPoint(358, 444)));
}

TEST_F(Movies, GirlMoviesLoopAndKeepTheSoundButtonCalm) {
  // "Sesi Aç" / "Sesi Kapa" stand at x 456-517, y 408-434.
  for (const MovieCase& c : kGirl) checkMovie(c, QRect(QPoint(456, 408), QPoint(517, 434)));
}

TEST_F(Movies, StoryAndGirlMoviesChangeOnlyEveryThirdFrame) {
  // Every repaint of these large movies costs about the same however little changes, so
  // everything in them, clips inside clips too, changes together on frames 0, 3, 6, ... and
  // the frames between draw nothing. Two passes, so that the wrap to frame 0 is checked too.
  std::vector<MovieCase> big(std::begin(kStory), std::end(kStory));
  big.insert(big.end(), std::begin(kGirl), std::end(kGirl));
  for (const MovieCase& c : big) {
    SCOPED_TRACE(c.name);
    auto movie = load(c.name);
    ASSERT_NE(movie, nullptr);
    const QRectF target(0, 0, c.width, c.height);
    swf::Player player(movie);
    const int n = static_cast<int>(movie->timeline.frames.size());
    EXPECT_EQ(n % 3, 0) << "the loop would break the rhythm";
    (void)player.takeChanged(target);
    int changing = 0;
    for (int f = 1; f <= 2 * n; ++f) {
      player.advance();
      ASSERT_EQ(player.currentFrame(), f % n);
      const bool changed = !player.takeChanged(target).isEmpty();
      if (f % 3 != 0) {
        EXPECT_FALSE(changed) << "frame " << f % n << " changes";
      }
      changing += changed;
    }
    EXPECT_GT(changing, 0) << "nothing moves";
  }
}

TEST_F(Movies, RepaintingOnlyWhatChangedEqualsAFullRedraw) {
  // One image kept across frames and repainted only where takeChanged() says, against a
  // fresh full drawing of each frame, over a whole loop and into the next one; the small
  // movies also at a scale that is not a whole number.
  std::vector<MovieCase> small(std::begin(kGame), std::end(kGame));
  small.insert(small.end(), std::begin(kGirl), std::end(kGirl));
  {
    for (const MovieCase& c : small) {
      for (double scale : {1.0, 1.37}) {
        if (scale != 1.0 && c.width > 100) continue;
        SCOPED_TRACE(testing::Message() << c.name << " x" << scale);
        auto movie = load(c.name);
        ASSERT_NE(movie, nullptr);
        const int w = static_cast<int>(c.width * scale), h = static_cast<int>(c.height * scale);
        const QRectF target(0, 0, w, h);
        swf::Player player(movie);
        swf::Painter keptPainter;  // as the screens draw: what stays the same is copied from the frame before
        QImage kept(w, h, QImage::Format_RGB32);
        kept.fill(Qt::black);
        const int n = static_cast<int>(movie->timeline.frames.size()) + 3;
        double changedArea = 0;
        for (int f = 0; f < n; ++f) {
          const QRegion region = player.takeChanged(target);
          if (f == 0) {
            EXPECT_EQ(region, QRegion(target.toRect()));
          }
          for (const QRect& r : region) changedArea += r.width() * r.height();
          {
            QPainter p(&kept);
            p.setClipRegion(swf::Player::repaintArea(region, target));
            keptPainter.paint(player, p, target);
          }
          ASSERT_EQ(kept, paint(player, w, h)) << "frame " << f;
          player.advance();
        }
        EXPECT_LT(changedArea, static_cast<double>(n) * w * h) << "every frame repainted everything";
      }
    }
  }
  for (const MovieCase& c : kStory) {
    SCOPED_TRACE(c.name);
    auto movie = load(c.name);
    ASSERT_NE(movie, nullptr);
    const QRectF target(0, 0, c.width, c.height);
    swf::Player player(movie);
    swf::Painter keptPainter;
    QImage kept(c.width, c.height, QImage::Format_RGB32);
    const int n = static_cast<int>(movie->timeline.frames.size()) + 2;
    for (int f = 0; f < n; ++f) {
      {
        QPainter p(&kept);
        p.setClipRegion(swf::Player::repaintArea(player.takeChanged(target), target));
        keptPainter.paint(player, p, target);
      }
      ASSERT_EQ(kept, paint(player, c.width, c.height)) << "frame " << f;
      player.advance();
    }
  }
}

}  // namespace
