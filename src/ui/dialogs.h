#pragma once

#include <QString>
#include <optional>

namespace ui {

// The two modal boxes of the program. The real program shows them as Qt dialogs (WidgetDialogs); the runner and the
// tests answer them from a script.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A message box with a single OK button and no icon.
  virtual void message(const QString& title, const QString& text) = 0;
  // A text-input box; nullopt when it was cancelled or closed.
  virtual std::optional<QString> input(const QString& title, const QString& prompt) = 0;
};

}  // namespace ui
