/*
 * Turns a panel, which only reports a button through a callback, into a call that returns the
 * answer. Both boxes go through ask(), which opens the panel on the front screen, lays a text
 * field over it if wanted, and runs a nested event loop until the callback quits it. Other events
 * are handled during that wait, so the window may be gone when it ends.
 */
#include "ui/panel_dialogs.h"

#include <QEventLoop>
#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <memory>

#include "ui/view.h"

namespace ui {

// The active window wins; with none active, the last visible one in the list is taken, and null
// means that no window is visible.
Screen* PanelDialogs::front() const {
  if (!program) return nullptr;
  Screen* last = nullptr;
  for (Screen* s : program->loadedScreens()) {
    if (!s->view() || !s->view()->isVisible()) continue;
    if (s->view()->isActiveWindow()) return s;
    last = s;
  }
  return last;
}

int PanelDialogs::ask(Panel::Contents contents, QString* text) {
  Screen* s = front();
  if (!s) return -1;
  QEventLoop loop;
  int chosen = -1;
  // Becomes null if the view is destroyed during the wait, hence the tests before each later use.
  QPointer<ScreenView> view = s->view();
  std::unique_ptr<QLineEdit> field;
  // The callback holds references to locals of this call, so the panel must not outlive it. It
  // reads the field's text before the field is destroyed below.
  s->openPanel(contents, [&](int button) {
    chosen = button;
    if (text && field) *text = field->text();
    loop.quit();
  });
  if (contents.input && view) {
    field = std::make_unique<QLineEdit>(view);
    const Panel& p = *s->panel();
    const QRectF r = p.fieldRect();
    // Inset by 4 at the sides and 3 above and below, so that the painted border stays visible
    // around the frameless field.
    const QRect place =
        view->toWindow(QRect(int(r.x()) / kTwipsPerPixel + 4, int(r.y()) / kTwipsPerPixel + 3,
                             int(r.width()) / kTwipsPerPixel - 8, int(r.height()) / kTwipsPerPixel - 6));
    field->setGeometry(place);
    field->setFrame(false);
    QFont font = field->font();
    if (!Panel::fontFamily.isEmpty()) font.setFamily(Panel::fontFamily);
    font.setPixelSize(std::max(1, int(Panel::kTextPixels * view->scale())));
    field->setFont(font);
    field->show();
    field->setFocus();
  }
  loop.exec();
  field.reset();
  // The loop ended with no button pressed, so the panel is still open and has to be closed here.
  if (chosen < 0) {
    if (s->loaded()) s->closePanel();
    if (view) view->setFocus();
    if (unanswered) unanswered();
    return -1;
  }
  if (view) view->setFocus();
  return chosen;
}

// The order of title and text is the Dialogs interface's, which every box of the program and of the tests keeps.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
void PanelDialogs::message(const QString& title, const QString& text) {
  // Pairs go first: replacing a lone '\r' earlier would turn "\r\n" into two breaks and add an
  // empty line.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
  ask({.title = title,
       .lines = shown.split('\n'),
       .buttons = {QStringLiteral("Tamam")},
       .enterButton = 0,
       .escapeButton = 0},
      nullptr);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): as message()
std::optional<QString> PanelDialogs::input(const QString& title, const QString& prompt) {
  QString text;
  const int button = ask({.title = title,
                          .lines = {prompt},
                          .buttons = {QStringLiteral("Tamam"), QStringLiteral("İptal")},
                          .input = true,
                          .enterButton = 0,
                          .escapeButton = 1},
                         &text);
  // Cancel (1) and no answer (-1) both give nullopt, while an empty field confirmed with button 0
  // gives an empty string.
  if (button != 0) return std::nullopt;
  return text;
}

}  // namespace ui
