// The top-ten entry: the end of a game offers a good score a place in "skor.dat".

#include "scores/top_ten.h"

#include "scores/frmSkorlar.h"
#include "scores/score_lock.h"

namespace scores {

namespace {

const QString kTitle = QStringLiteral("Tarvelo");

void skorKaydet(ui::Program& program, ui::Screen& game, uint8_t rank) {
  SkorTablosu& t = program.SkorTablosu;
  const SkorTablosu atEnd = t;  // as read at the end of the game
  makeRoom(t, rank, program.Skor);
  // The box comes back until it returns a name: the table and the file always end up complete.
  QString name;
  do {
    name = program.dialogs()
               .input(QStringLiteral("Bilgi Giriş penceresi"), QStringLiteral("Lütfen adınızı yazınız."))
               .value_or(QString());
  } while (name.isEmpty());
  t.ad[rank] = sanitizeName(name);

  // Another copy of the program sharing the folder may have saved while the name was typed: the save enters the
  // result into the file as it is now, and the table becomes what was saved. With one copy that is the table above.
  const SaveResult saved =
      saveScore(atEnd, program.scoreFile(), name, program.Skor, program.services().scoreLockWait.value_or(kLockWait));
  if (saved.outcome == SaveResult::Failed)
    program.dialogs().message(kTitle, QStringLiteral("Skorlar kaydedilemedi: ") + saved.error);
  else
    t = saved.merged.table;

  game.Unload();
  program.screen("frmSkorlar").Show();
}

}  // namespace

void ilkOnKontrol(ui::Program& program, ui::Screen& game) {
  skorlariOku(program);
  // The rank of the box is the rank at the end of the game; by the time the name is saved another copy may have
  // saved a result of its own, and the result then goes where the file as it is then puts it.
  const uint8_t r = rankFor(program.SkorTablosu, program.Skor);
  if (r == 0) return;
  const QString text = QStringLiteral("Tebrikler ilk ona girdiniz. ") + QString::number(r) +
                       QStringLiteral(". sıradasınız.") + QChar(13) +
                       QStringLiteral("Skorunuzu kaydetmek istiyor musunuz?");
  program.dialogs().message(kTitle, text);
  skorKaydet(program, game, r);
}

}  // namespace scores
