// The two picture screens as they load: nothing but their picture.

#include "screens/frmMain.h"

namespace screens {

const ui::ScreenDef& frmCopLayout() {
  static const ui::ScreenDef layout{"frmCop", "Tarvelo - Çöp Çeşitleri", "cop/board", false, {}};
  return layout;
}

const ui::ScreenDef& frmAboutLayout() {
  static const ui::ScreenDef layout{"frmAbout", "Tarvelo - Biz Kimiz?", "about/board", false, {}};
  return layout;
}

}  // namespace screens
