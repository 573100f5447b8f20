#pragma once

#include "ui/dialogs.h"

namespace ui {

// The program's boxes as Qt dialogs, centred above the program's front window and taking the keyboard.
class WidgetDialogs : public Dialogs {
 public:
  void message(const QString& title, const QString& text) override;
  std::optional<QString> input(const QString& title, const QString& prompt) override;
};

}  // namespace ui
