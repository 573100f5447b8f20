#include "scores/frmSkorlar.h"

namespace scores {

FrmSkorlar::FrmSkorlar(ui::Program& program, MdlMain& mdlMain) : Screen(program, layout()), mdlMain_(mdlMain) {}

void FrmSkorlar::Load() {
  for (int16_t i = kIlkSira; i <= kSonSira; ++i) {
    const QString rank = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));  // "01" to "10"
    get<ui::Label>("lblSira", i).setCaption("Sıra " + rank + ":");
  }
  mdlMain_.skorlariOku(program().scoreFile());
  const SkorTablosu& table = mdlMain_.SkorTablosu;
  for (int16_t i = kIlkSira; i <= kSonSira; ++i) {
    get<ui::Label>("lblAd", i).setCaption(table.ad[i]);
    get<ui::Label>("lblSayi", i).setCaption(scoreText(table.skor[i]));
  }
}

void FrmSkorlar::Form_Unload() { program().screen("frmMain").Show(); }

}  // namespace scores
