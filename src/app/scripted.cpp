/*
 * Feeds queued numbers and answers to the program, recording each box once its outcome is known.
 */
#include "app/scripted.h"

#include <utility>

namespace app {

double QueuedRandom::Rnd() {
  ++draws;
  // A queued value leaves the stream where it was.
  if (queued.empty()) return stream.next();
  const double r = queued.front();
  queued.pop_front();
  return r;
}

void ScriptedBoxes::message(const QString& title, const QString& text) {
  shown.push_back({"message", title, text, std::nullopt});
}

std::optional<QString> ScriptedBoxes::input(const QString& title, const QString& prompt) {
  // The hook is cleared before it runs, so it may set a successor or queue this box's answer.
  if (atNextInput) std::exchange(atNextInput, nullptr)();
  std::optional<QString> answer;
  if (!answers.empty()) {
    answer = std::move(answers.front());
    answers.pop_front();
  } else if (standingAnswer) {
    answer = standingAnswer;
  } else {
    // Thrown before the record below, so `shown` omits this box.
    throw Unanswered{};
  }
  shown.push_back({"input", title, prompt, answer});
  return answer;
}

}  // namespace app
