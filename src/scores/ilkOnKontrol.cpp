// The top-ten entry: the end of a game offers a good score a place in "skor.dat".

#include "scores/ilkOnKontrol.h"

#include "scores/score_lock.h"
#include "ui/program.h"

namespace scores {

namespace {

const QString kTitle = QStringLiteral("Tarvelo");

void skorKaydet(ui::Screen& game, MdlMain& mdlMain, uint8_t rank) {
  ui::Program& program = game.program();
  SkorTablosu& t = mdlMain.SkorTablosu;
  const SkorTablosu atEnd = t;  // as read at the end of the game
  makeRoom(t, rank, mdlMain.Skor);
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
  // While it waits for another copy's save, the window keeps painting (the game's timers are stopped already).
  const LockWaiting waiting{
      .limit = program.services().scoreLockWait.value_or(kLockWait), .pause = program.services().pause, .now = {}};
  const SaveResult saved = saveScore(atEnd, program.scoreFile(), name, mdlMain.Skor, waiting);
  if (saved.outcome == SaveResult::Failed)
    program.dialogs().message(kTitle, QStringLiteral("Skorlar kaydedilemedi: ") + saved.error);
  else
    t = saved.merged.table;

  game.Unload();
  program.screen("frmSkorlar").Show();
}

}  // namespace

void ilkOnKontrol(ui::Screen& game, MdlMain& mdlMain) {
  ui::Program& program = game.program();
  mdlMain.skorlariOku(program.scoreFile());
  // The rank of the box is the rank at the end of the game; by the time the name is saved another copy may have
  // saved a result of its own, and the result then goes where the file as it is then puts it.
  const uint8_t r = rankFor(mdlMain.SkorTablosu, mdlMain.Skor);
  // The end of the game sounds once: a short fanfare before the congratulation, or else the end's own sound.
  if (r == 0) {
    program.playSound(kOyunBittiSesi);
    return;
  }
  program.playSound(kIlkOnSesi);
  const QString text = QStringLiteral("Tebrikler ilk ona girdiniz. ") + QString::number(r) +
                       QStringLiteral(". sıradasınız.") + QChar(13) +
                       QStringLiteral("Skorunuzu kaydetmek istiyor musunuz?");
  program.dialogs().message(kTitle, text);
  skorKaydet(game, mdlMain, r);
}

}  // namespace scores
