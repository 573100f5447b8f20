#include "scores/frmSkorlar.h"

namespace scores {

FrmSkorlar::FrmSkorlar(ui::Program& program, MdlMain& mdlMain)
    : Screen(program, ui::screenDefinition("frmSkorlar")), mdlMain_(mdlMain) {}

void FrmSkorlar::Load() {
  for (uint8_t i = 1; i <= 10; ++i) {
    const QString rank = i < 10 ? "0" + QString::number(i) : QString::number(i);
    static_cast<ui::Label&>(control("lblSira", i)).setCaption("Sıra " + rank + ":");
  }
  mdlMain_.skorlariOku(program().scoreFile());
  const SkorTablosu& table = mdlMain_.SkorTablosu;
  for (uint8_t i = 1; i <= 10; ++i) {
    static_cast<ui::Label&>(control("lblAd", i)).setCaption(table.ad[i]);
    static_cast<ui::Label&>(control("lblSayi", i)).setCaption(scoreText(table.skor[i]));
  }
}

void FrmSkorlar::Unload_() { program().screen("frmMain").Show(); }

}  // namespace scores
