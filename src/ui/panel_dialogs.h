#pragma once

#include <functional>

#include "ui/program.h"

namespace ui {

// The program's two boxes as panels drawn inside its front window, at the picture's scale, in the game's style:
// no window of their own, so no window manager can minimise them, cut their title or put them behind the game.
// Each waits for its answer in an event loop of its own, as a modal box does, while the panel keeps every key and
// touch of the program to itself. The name box's field is a real text field, so the system's touch keyboard and
// input methods serve it.
class PanelDialogs : public Dialogs {
 public:
  void message(const QString& title, const QString& text) override;
  std::optional<QString> input(const QString& title, const QString& prompt) override;

  Program* program = nullptr;  // whose front window shows the boxes
  // The wait ended without an answer: the program is ending (a signal left every event loop).
  std::function<void()> unanswered;

 private:
  // Opens the panel over the front screen and waits for a button; -1 when there is no window or the wait was left.
  int ask(Panel::Contents contents, QString* text);
  Screen* front() const;
};

}  // namespace ui
