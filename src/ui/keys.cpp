/*
 * Translates Qt key numbers into the codes the screens hear. Keys whose numbers differ without a
 * pattern go through a switch, where several Qt keys may share one code; letters, digits and
 * function keys follow by range.
 */
#include "ui/keys.h"

#include <Qt>

namespace ui {

int16_t keyCodeOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Left:
      return key::Left;
    case Qt::Key_Up:
      return key::Up;
    case Qt::Key_Right:
      return key::Right;
    case Qt::Key_Down:
      return key::Down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return key::Enter;
    case Qt::Key_Escape:
      return key::Escape;
    case Qt::Key_Space:
      return key::Space;
    case Qt::Key_Backspace:
      return key::Backspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:  // Shift+Tab
      return key::Tab;
    case Qt::Key_Shift:
      return key::Shift;
    case Qt::Key_Control:
      return key::Control;
    case Qt::Key_Alt:
      return key::Alt;
    case Qt::Key_Delete:
      return key::Delete;
    case Qt::Key_Insert:
      return key::Insert;
    case Qt::Key_Home:
      return key::Home;
    case Qt::Key_End:
      return key::End;
    case Qt::Key_PageUp:
      return key::PageUp;
    case Qt::Key_PageDown:
      return key::PageDown;
    default:
      break;
  }
  // Qt numbers these by their capital ASCII codes too, so they pass unchanged.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return int16_t(qtKey);
  // Both numberings run on without a gap: F5 is 112 + 4 = 116.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return int16_t(key::F1 + (qtKey - Qt::Key_F1));
  return int16_t(qtKey & 0xFF);
}

}  // namespace ui
