/*
 * Ties each screen's name to its layout, its maker and its menu button in one table, and looks
 * entries up by name or by button. The templates give screens with different constructors the same
 * function signature, so that a plain function pointer in the table can make any of them.
 */
#include "screens/registry.h"

#include <stdexcept>

#include "game/frmOyun.h"
#include "scores/frmSkorlar.h"
#include "screens/frmMain.h"
#include "screens/frmStory.h"
#include "screens/frmYonerge.h"

namespace screens {
namespace {

template <class T>
std::unique_ptr<ui::Screen> plain(ui::Program& program, scores::MdlMain&) {
  return std::make_unique<T>(program);
}

// The game and score screens share the code module mdlMain.
template <class T>
std::unique_ptr<ui::Screen> withMdlMain(ui::Program& program, scores::MdlMain& mdlMain) {
  return std::make_unique<T>(program, mdlMain);
}

// The layout is a template argument because a plain function pointer cannot carry a value along:
// each layout gets its own function.
template <const ui::ScreenDef& (*Layout)()>
std::unique_ptr<ui::Screen> picture(ui::Program& program, scores::MdlMain&) {
  return std::make_unique<PictureScreen>(program, Layout());
}

}  // namespace

const std::vector<ScreenEntry>& screenTable() {
  // frmMain must stay first, as Screens::factory() takes the front entry as the starting screen.
  static const std::vector<ScreenEntry> table{
      {"frmMain", &FrmMain::layout, &plain<FrmMain>},
      {"frmOyun", &game::FrmOyun::layout, &withMdlMain<game::FrmOyun>, 4},
      {"frmStory", &FrmStory::layout, &plain<FrmStory>, 1},
      {"frmYonerge", &FrmYonerge::layout, &plain<FrmYonerge>, 3},
      {"frmSkorlar", &scores::FrmSkorlar::layout, &withMdlMain<scores::FrmSkorlar>, 5},
      {"frmCop", &frmCopLayout, &picture<frmCopLayout>, 2},
      {"frmAbout", &frmAboutLayout, &picture<frmAboutLayout>, 6},
  };
  return table;
}

const ScreenEntry* findScreen(const QString& name) {
  for (const ScreenEntry& e : screenTable())
    if (e.name == name) return &e;
  return nullptr;
}

const ScreenEntry& openedBy(int index) {
  // frmMain has menuButton 0, meaning no button; without the test against 0, openedBy(0) would
  // return it instead of throwing.
  for (const ScreenEntry& e : screenTable())
    if (e.menuButton == index && index != 0) return e;
  throw std::out_of_range("no screen opens from menu button " + std::to_string(index));
}

}  // namespace screens
