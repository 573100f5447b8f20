// Stand-ins for the program's random numbers and boxes, for runs that must come out the same every time: the
// scenario runner, the tests, the screenshot tool and the signal probe.
#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/program.h"

namespace app {

// Random numbers from a queue: the queued values first, in order, then a SplitMix64 stream from a fixed seed.
class QueuedRandom : public ui::Random {
 public:
  explicit QueuedRandom(uint64_t seed = 0) : stream(seed) {}
  void Randomize() override {}  // the seed stands in for the clock
  double Rnd() override;

  std::deque<double> queued;
  ui::SplitMix64 stream;
  int draws = 0;  // values drawn so far, queued or not
};

// Message and input boxes that open no window: they keep what they showed, and input boxes take their answers
// from a queue.
class ScriptedBoxes : public ui::Dialogs {
 public:
  struct Box {
    QString kind;  // "message" or "input"
    QString title, text;
    std::optional<QString> answer;  // of an input box; nullopt when it was cancelled
  };
  // Thrown by an input box that has no answer: none queued and no standing answer.
  struct Unanswered {};

  explicit ScriptedBoxes(std::optional<QString> standingAnswer = {}) : standingAnswer(std::move(standingAnswer)) {}
  void message(const QString& title, const QString& text) override;
  // Runs `atNextInput` once, then answers with the next queued answer, or else the standing answer.
  std::optional<QString> input(const QString& title, const QString& prompt) override;

  std::deque<std::optional<QString>> answers;
  std::optional<QString> standingAnswer;
  // What happens while the next input box is open, before it takes its answer: another copy of the program saving
  // while the player types a name, say.
  std::function<void()> atNextInput;
  std::vector<Box> shown;
};

}  // namespace app
