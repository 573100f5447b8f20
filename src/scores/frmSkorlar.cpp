#include "scores/frmSkorlar.h"

namespace scores {

namespace {
constexpr float kSutunAraligi = 120;  // twips kept free between a name and the score beside it
}  // namespace

FrmSkorlar::FrmSkorlar(ui::Program& program, MdlMain& mdlMain) : Screen(program, layout()), mdlMain_(mdlMain) {}

void FrmSkorlar::Load() {
  for (int16_t i = kIlkSira; i <= kSonSira; ++i) {
    const QString rank = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));  // "01" to "10"
    get<ui::Label>("lblSira", i).setCaption("Sıra " + rank + ":");
  }
  mdlMain_.skorlariOku(program().scoreFile());
  const SkorTablosu& table = mdlMain_.SkorTablosu;
  for (int16_t i = kIlkSira; i <= kSonSira; ++i) {
    // A name too long for its column is shortened on the screen; the table and the file keep it whole.
    ui::Label& ad = get<ui::Label>("lblAd", i);
    ad.setCaption(ad.fitted(table.ad[i], get<ui::Label>("lblSayi", i).Left() - ad.Left() - kSutunAraligi));
    get<ui::Label>("lblSayi", i).setCaption(scoreText(table.skor[i]));
  }
}

void FrmSkorlar::Form_Unload() { program().screen("frmMain").Show(); }

}  // namespace scores
