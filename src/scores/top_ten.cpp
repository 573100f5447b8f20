// The top-ten entry: the end of a game offers a good score a place in "skor.dat".

#include "scores/frmSkorlar.h"
#include "scores/score_file.h"

namespace scores {

namespace {

const QString kTitle = QStringLiteral("Tarvelo");

void skorKaydet(ui::Program& program, ui::Screen& game, uint8_t rank) {
  SkorTablosu& t = program.SkorTablosu;
  for (int16_t j = 10; j >= rank + 1; --j) {
    t.ad[j] = t.ad[j - 1];
    t.skor[j] = t.skor[j - 1];
  }
  t.skor[rank] = program.Skor;
  // The box comes back until it returns a name: the table and the file always end up complete.
  QString name;
  do {
    name = program.dialogs()
               .input(QStringLiteral("Bilgi Giriş penceresi"), QStringLiteral("Lütfen adınızı yazınız."))
               .value_or(QString());
  } while (name.isEmpty());
  t.ad[rank] = sanitizeName(name);

  QString reason;
  if (!writeScoreFile(t, program.scoreFile(), &reason))
    program.dialogs().message(kTitle, QStringLiteral("Skorlar kaydedilemedi: ") + reason);

  game.Unload();
  program.screen("frmSkorlar").Show();
}

}  // namespace

void ilkOnKontrol(ui::Program& program, ui::Screen& game) {
  skorlariOku(program);
  const SkorTablosu& t = program.SkorTablosu;
  for (uint8_t r = 1; r <= 10; ++r) {
    if (scoreOrZero(t.skor[r]) < program.Skor) {
      const QString text = QStringLiteral("Tebrikler ilk ona girdiniz. ") + QString::number(r) +
                           QStringLiteral(". sıradasınız.") + QChar(13) +
                           QStringLiteral("Skorunuzu kaydetmek istiyor musunuz?");
      program.dialogs().message(kTitle, text);
      skorKaydet(program, game, r);
      return;
    }
  }
}

}  // namespace scores
