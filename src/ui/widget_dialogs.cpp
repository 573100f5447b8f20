#include "ui/widget_dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QWindow>

namespace ui {

namespace {
// A box belongs to the program's front window: it opens centred above it (full screen too) and stays above it.
// Only the platform window is tied to it, so that a window going away never takes the box with it.
void placeAboveFront(QDialog& box) {
  QWindow* front = QGuiApplication::focusWindow();
  if (QWidget* active = QApplication::activeWindow()) front = active->windowHandle();
  if (!front) return;
  box.winId();
  if (QWindow* own = box.windowHandle()) own->setTransientParent(front);
}
}  // namespace

// The order of title and text is the Dialogs interface's, which every box of the program and of the tests keeps.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
void WidgetDialogs::message(const QString& title, const QString& text) {
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
  QMessageBox box(QMessageBox::NoIcon, title, shown, QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  placeAboveFront(box);
  box.exec();
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): as message()
std::optional<QString> WidgetDialogs::input(const QString& title, const QString& prompt) {
  QInputDialog box;
  box.setWindowModality(Qt::ApplicationModal);
  placeAboveFront(box);
  box.setWindowTitle(title);
  box.setLabelText(prompt);
  box.setTextValue(QString());
  box.setInputMode(QInputDialog::TextInput);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue();
}

}  // namespace ui
