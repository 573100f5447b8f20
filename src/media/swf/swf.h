// The animation player: reads SWF movies and draws their frames with QPainter.
//
//   auto movie = swf::loadMovieFile(path);   // cached while held, nullptr if unreadable
//   swf::Player player(movie);
//   every 1000 / player.frameRate() ms: player.advance();
//     QRegion dirty = player.takeChanged(rect);   // empty when nothing visible changed
//     painter.setClipRegion(swf::Player::repaintArea(dirty, rect)); moviePainter.paint(player, painter, rect);
#pragma once

#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <memory>

#include "model.h"

class QPainter;

namespace swf {

// Parses once per file and caches by absolute path, size and modification time, so a
// changed file is read again; the cache holds a movie only while a caller still holds it
// (keep the pointer to keep the movie). nullptr when the file is missing or not a readable
// movie.
std::shared_ptr<const Movie> loadMovieFile(const QString& path);
// Parses bytes and prepares the painter paths of every shape, kept with the movie for every player of it; nullptr
// (and *error set) on failure.
std::shared_ptr<const Movie> parseMovie(QByteArrayView bytes, QString* error = nullptr);
// Forgets every movie loadMovieFile() holds.
void clearMovieCache();

// How finely frames are drawn, as Flash Player's stage quality. Low: shapes, lines and text without anti-aliasing
// (a one-pixel line on whole pixels covers one row or column), bitmaps smoothed as their fills ask. Medium: anti-
// aliased, bitmaps never smoothed. High: anti-aliased, bitmaps smoothed as their fills ask. Best: anti-aliased,
// every bitmap smoothed.
enum class Quality { Low, Medium, High, Best };

// What the pointer did, for a movie's buttons.
enum class PointerEvent { Move, Down, Up, Leave };

// The playing state of one movie: its display list and the sprite instances on it.
// Each sprite instance has its own playhead and keeps looping on its own.
class Player {
 public:
  explicit Player(std::shared_ptr<const Movie> movie);
  ~Player();
  Player(Player&&) noexcept;
  Player& operator=(Player&&) noexcept;

  const std::shared_ptr<const Movie>& movie() const;
  double frameRate() const;  // frames per second, 12 when the file gives 0
  // One frame, frame actions included (stop, play, gotos); the main timeline loops at its
  // end unless stopped.
  void advance();
  void seek(int frame);      // from the start: frame N = N advances
  int currentFrame() const;  // of the main timeline, 0-based
  // Draws the current frame fitted into `target` keeping proportions, centred, with the
  // movie's background colour filling the whole target first. Objects whose bounds miss
  // the painter's clip are skipped, so repainting a small changed area is cheap. A Painter
  // kept beside the player draws the frames of a movie faster.
  void paint(QPainter& p, const QRectF& target) const;
  // What changed since the last call, in the coordinates paint() would use for `target`,
  // rounded outwards to whole units and clipped to the target: the old and new bounds of
  // every object placed, moved, removed, replaced or re-coloured, inside sprites too. The
  // whole target after construction or seek(); empty when nothing visible changed.
  QRegion takeChanged(const QRectF& target);
  // The area to paint again so that an image kept from the last frame equals a full drawing
  // of the new one to the last bit: the changed area with each rectangle stretched to the
  // target's left edge. Qt's raster engine steps a gradient's colour along each span from
  // the span's first pixel, so a span cut short by the clip's left edge may come out one
  // step apart; nothing else about a clip changes what is drawn.
  static QRegion repaintArea(const QRegion& changed, const QRectF& target);
  // High unless set; a change repaints everything (see takeChanged()).
  void setQuality(Quality quality);
  Quality quality() const;
  bool animates() const;  // false when no frame can ever change and there is no button
  // True when the main timeline has stopped (or has one frame) and nothing inside it still
  // plays by itself: only pointer events can change the picture.
  bool stopped() const;

  // The pointer, for buttons, in the coordinates paint() uses for `target` (none for Leave):
  // a button shows its over state while the pointer is over its hit area and its down state
  // while pressed there, and runs its actions on those changes. Changes show in
  // takeChanged().
  void pointer(PointerEvent event, const QPointF& pos, const QRectF& target);

 private:
  friend class Painter;
  struct Impl;
  std::unique_ptr<Impl> d;  // nullptr without a movie
};

// Draws the frames of a player, as Player::paint() does, and keeps what it learns from one
// frame to the next: the bottom depths that stay the same (a room, a garden) are drawn once
// into an image of their own and copied from there while they stay. Drawing leaves the
// player as it is.
class Painter {
 public:
  Painter();
  ~Painter();
  Painter(Painter&&) noexcept;
  Painter& operator=(Painter&&) noexcept;

  // Draws as Player::paint() does. What one drawing may cost is bounded: past its budget the
  // frame draws what the budget allows. False when the deadline passed first and the
  // drawing was cut short, or when bitmaps were left for the next drawings: the frame is
  // not whole, and is better not shown.
  bool paint(const Player& player, QPainter& p, const QRectF& target);
  // When every later paint() must end (none by default). With a deadline, one paint()
  // decodes only so many bitmaps; those past it are decoded by the next ones.
  void setDeadline(QDeadlineTimer deadline);

 private:
  friend class Player;
  explicit Painter(bool keepsBackdrop);
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace swf
