#include "scores/frmSkorlar.h"

#include "scores/score_file.h"

namespace scores {

void skorlariOku(ui::Program& program) { skorlariOku(program.SkorTablosu, program.scoreFile()); }

FrmSkorlar::FrmSkorlar(ui::Program& program) : Screen(program, ui::screenDefinition("frmSkorlar")) {}

void FrmSkorlar::Load() {
  for (uint8_t i = 1; i <= 10; ++i) {
    const QString rank = i < 10 ? "0" + QString::number(i) : QString::number(i);
    static_cast<ui::Label&>(control("lblSira", i)).setCaption("Sıra " + rank + ":");
  }
  skorlariOku(program());
  const SkorTablosu& table = program().SkorTablosu;
  for (uint8_t i = 1; i <= 10; ++i) {
    static_cast<ui::Label&>(control("lblAd", i)).setCaption(table.ad[i]);
    static_cast<ui::Label&>(control("lblSayi", i)).setCaption(scoreText(table.skor[i]));
  }
}

void FrmSkorlar::Unload_() { program().screen("frmMain").Show(); }

}  // namespace scores
