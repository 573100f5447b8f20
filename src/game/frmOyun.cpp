#include "game/frmOyun.h"

#include <cmath>
#include <limits>

#include "scores/ilkOnKontrol.h"
#include "ui/keys.h"

namespace game {

namespace {

constexpr int16_t kUstSinir = -375;  // a piece starts just above the field (the slot is 375 high)
constexpr int16_t kAltSinir = 6630;  // below the path: the piece is missed
constexpr int16_t kIlkCopSayisi = 5;
constexpr int16_t kIlkHiz = 5;
constexpr int16_t kYavaslama = 5;  // how much a slow-down piece takes off the base speed
constexpr int16_t kEnCokCopSayisi = 20;
constexpr uint8_t kHizlanmaAraligi = 20;  // clock ticks between two speed-ups: 10 s at 500 ms
constexpr int kKacanBasinaCan = 5;        // misses that cost one heart
constexpr float kAdim = 100.0f;           // one step of the child
constexpr int16_t kKalpSayisi = 5;        // lives: the hearts imgKalp(1) to imgKalp(5)
constexpr int16_t kSesTusu = 'M';         // the sounds off and on; nothing else in the game
const char* const kKalpGitti = "\\kalp.wav";
constexpr int16_t kEnSagX = 9800;  // a piece starts at a Left from 1 to this, across the field and a little past it

// What a caught piece does besides leaving the field.
enum class Etki {
  Puan,      // adds its points to the score
  Can,       // gives back a lost heart
  Yavaslat,  // slows the game down; its points count only while the game cannot be slowed down
};

// Each kind of waste on one row, in the order of the release draw. `pay` is the kind's share of the draw: of the
// values 1 to kCekilis that the draw gives, this many choose it, after the rows above. `hizFarki` is its speed over
// the base speed hizMetal, kept in the variable `hiz`. A caught piece is recognised by the picture of `resim`, which
// every piece of the kind shares; the rows hold distinct picture objects, so no two rows ever match one piece.
// `ses` is the sound of its catch: a chime, higher for more points, for recyclable waste, a low buzz for the rest.
struct CopTuru {
  const char* resim;
  int16_t pay;
  int16_t hizFarki;
  int16_t FrmOyun::*hiz;
  int16_t puan;
  Etki etki;
  const char* ses;
};
constexpr CopTuru kTurler[] = {
    {"imgMetal", 10, 0, &FrmOyun::hizMetal, 1, Etki::Puan, "\\yakala1.wav"},
    {"imgCam", 5, 5, &FrmOyun::hizCam, 2, Etki::Puan, "\\yakala2.wav"},
    {"imgKagit", 3, 10, &FrmOyun::hizKagit, 3, Etki::Puan, "\\yakala3.wav"},
    {"imgPlastik", 3, 15, &FrmOyun::hizPlastik, 4, Etki::Puan, "\\yakala4.wav"},
    {"imgAtik", 2, 20, &FrmOyun::hizAtik, -5, Etki::Puan, "\\atik.wav"},  // waste that cannot be recycled costs points
    {"imgYavas", 1, 25, &FrmOyun::hizYavas, 5, Etki::Yavaslat, "\\yavas.wav"},
    {"imgCan", 1, 22, &FrmOyun::hizCan, 0, Etki::Can, "\\can.wav"},
};

constexpr int16_t cekilis() {
  int16_t n = 0;
  for (const CopTuru& t : kTurler) n = int16_t(n + t.pay);
  return n;
}
constexpr int16_t kCekilis = cekilis();  // the release draw gives 1 to this: 25
static_assert(kCekilis == 25, "the shares of the release draw are counted in 25ths");

}  // namespace

ui::Control& FrmOyun::imgCop(int16_t i) const {
  static const QString name = QStringLiteral("imgCop");
  return control(name, i);
}

ui::Control& FrmOyun::imgKalp(int16_t j) const {
  static const QString name = QStringLiteral("imgKalp");
  return control(name, j);
}

FrmOyun::FrmOyun(ui::Program& program, scores::MdlMain& mdlMain) : Screen(program, layout()), mdlMain_(mdlMain) {
  on("tmrHareket").Timer = [this] { tmrHareket_Timer(); };
  on("tmrSec").Timer = [this] { tmrSec_Timer(); };
}

void FrmOyun::hizTablosu() {
  const int16_t temel = hizMetal;
  for (const CopTuru& t : kTurler) this->*t.hiz = int16_t(temel + t.hizFarki);
}

void FrmOyun::Load() {
  mdlMain_.Skor = 0;
  program().random().Randomize();
  ustSinir = kUstSinir;
  altSinir = kAltSinir;
  copSayisi = kIlkCopSayisi;
  hizMetal = kIlkHiz;
  hizTablosu();
  oyunBitti_ = false;
  // The sounds are made ready with the screen, not with the program.
  QStringList sesler{kKalpGitti, scores::kOyunBittiSesi, scores::kIlkOnSesi};
  for (const CopTuru& t : kTurler) sesler << t.ses;
  program().loadSounds(sesler);
  swfCocuk().LoadMovie(0, program().path("\\kc_sol_dur.swf"));
  for (int16_t i = 1; i <= copSayisi; ++i) {
    ui::Control& cop = loadElement("imgCop", i);
    cop.setVisible(false);
    cop.ZOrder(0);
  }
  imgCop(0).ZOrder(0);
  const ui::Picture& dolu = control("imgKalpC").picture();
  for (int16_t j = 1; j <= kKalpSayisi; ++j) imgKalp(j).setPicture(dolu);
}

void FrmOyun::Form_Unload() {
  parmakBasili_ = false;
  basiliOk_ = 0;
  if (!yenidenBaslat_) program().screen("frmMain").Show();
}

// Leaving by Esc or the close button of full screen. A running game asks first and holds while the question is
// open: its two clocks stop (nothing falls, no heart is lost, no speed-up comes), a held press lets go, and "Hayır"
// starts the clocks again where they stopped. An ended game closes at once.
void FrmOyun::leaveAsked(LeaveBy) {
  if (oyunBitti_) {
    Unload();
    return;
  }
  cikisSorusu();
}

void FrmOyun::cikisSorusu() {
  if (basiliOk_ != 0) okBirak();
  parmakBasili_ = false;
  auto& hareket = get<ui::Timer>("tmrHareket");
  auto& sec = get<ui::Timer>("tmrSec");
  hareket.setEnabled(false);
  sec.setEnabled(false);
  openPanel(
      {.lines = {"Oyundan çıkmak istiyor musun?"}, .buttons = {"Evet", "Hayır"}, .enterButton = 1, .escapeButton = 1},
      [this](int button) {
        if (button == 0) {
          Unload();
          return;
        }
        get<ui::Timer>("tmrHareket").setEnabled(true);
        get<ui::Timer>("tmrSec").setEnabled(true);
      });
}

// A game that did not reach the top ten ends on this card over the field. The screen stays as the end left it:
// the child can still walk, and the keys do what they did.
void FrmOyun::bitisKarti() {
  openPanel({.title = "Oyun bitti!",
             .lines = {"Puanın: " + QString::number(mdlMain_.Skor)},
             .buttons = {"Yeniden Oyna", "Ana Menü"},
             .modal = false},
            [this](int button) {
              if (button == 0)
                yenidenOyna();
              else
                Unload();
            });
}

// A new game, as a fresh load of the screen.
void FrmOyun::yenidenOyna() {
  yenidenBaslat_ = true;
  Unload();
  yenidenBaslat_ = false;
  Show();
}

void FrmOyun::tmrHareket_Timer() {
  const int16_t son = copSayisi;
  const ui::Control& cocuk = swfCocuk();
  for (int16_t i = 0; i <= son; ++i) {
    ui::Control& cop = imgCop(i);
    if (!cop.Visible()) continue;
    if (cop.Top() >= float(ustSinir)) cop.setTop(cop.Top() + float(copHizi[size_t(i)].value_or(0)));

    const float ct = cocuk.Top(), cl = cocuk.Left(), ch = cocuk.Height(), cw = cocuk.Width();
    if (ct < cop.Top() && cop.Top() < ct + ch && cl < cop.Left() && cop.Left() < cl + cw) {
      puanla(i);
      continue;
    }
    if (cop.Top() > float(altSinir)) {
      cop.setVisible(false);
      cop.setTop(float(ustSinir - 10));
      kacanSayisi = int16_t(kacanSayisi + 1);
      if (kacanSayisi == kKacanBasinaCan) {
        canDegistir(kCanGider);
        kacanSayisi = 0;
        if (oyunBitti_) return;  // the screen may be gone: touch nothing more
      }
    }
  }
}

uint32_t FrmOyun::handleOf(const QString& holder) const {
  const ui::Picture& p = control(holder).picture();
  return p ? p->Handle() : 0;
}

void FrmOyun::addToScore(int delta) {
  // The score never wraps: it stops at the ends of its 16-bit range.
  const int sum = int(mdlMain_.Skor) + delta;
  mdlMain_.Skor =
      int16_t(std::clamp(sum, int(std::numeric_limits<int16_t>::min()), int(std::numeric_limits<int16_t>::max())));
}

void FrmOyun::puanla(int16_t slot) {
  ui::Control& cop = imgCop(slot);
  const uint32_t h = cop.picture() ? cop.picture()->Handle() : 0;
  for (const CopTuru& t : kTurler) {
    if (h != handleOf(t.resim)) continue;
    program().playSound(t.ses);
    switch (t.etki) {
      case Etki::Puan:
        addToScore(t.puan);
        break;
      case Etki::Can:
        canDegistir(kCanGelir);
        break;
      case Etki::Yavaslat:
        // Only a game that has sped up since its start is slowed down: the base speed never drops below 1.
        if (hizMetal > kIlkHiz) {
          hizMetal = int16_t(hizMetal - kYavaslama);
          hizTablosu();
        } else {
          addToScore(t.puan);
        }
        break;
    }
    break;
  }
  get<ui::Label>("Label1").setCaption(QString::number(mdlMain_.Skor));
  cop.setTop(float(ustSinir));
  cop.setVisible(false);
}

void FrmOyun::tmrSec_Timer() {
  const double r = program().random().Rnd();
  const auto slot = int16_t(std::floor(double(copSayisi) * r));
  if (!imgCop(slot).Visible()) copBirak(uint8_t(slot));

  hizSayaci = uint8_t(hizSayaci + 1);
  if (hizSayaci == kHizlanmaAraligi) {
    hizMetal = int16_t(hizMetal + 1);
    hizTablosu();
    hizSayaci = 0;
    if (copSayisi < kEnCokCopSayisi) {
      copSayisi = int16_t(copSayisi + 1);
      loadElement("imgCop", copSayisi).ZOrder(0);
    }
  }
}

void FrmOyun::copBirak(uint8_t slot) {
  const int16_t k = rastgeleSayi(kCekilis);
  const int16_t x = rastgeleSayi(kEnSagX);
  ui::Control& cop = imgCop(slot);
  cop.move(float(x), float(ustSinir));
  cop.setVisible(true);

  int16_t kadar = 0;
  for (const CopTuru& t : kTurler) {
    kadar = int16_t(kadar + t.pay);
    if (k <= kadar) {
      cop.setPicture(control(t.resim).picture());
      copHizi[slot] = this->*t.hiz;
      break;
    }
  }
}

int16_t FrmOyun::rastgeleSayi(int16_t n) {
  const double m = n <= 10 ? 10.0 : n <= 100 ? 100.0 : 10000.0;
  int64_t c;
  do {
    c = int64_t(std::floor(m * program().random().Rnd()));
  } while (c < 1 || c > n);
  return int16_t(c);
}

void FrmOyun::canDegistir(uint8_t deger) {
  const uint32_t dolu = handleOf("imgKalpC");
  if (deger == kCanGider) {
    for (int16_t j = 1; j <= kKalpSayisi; ++j) {
      ui::Control& kalp = imgKalp(j);
      if (!kalp.picture() || kalp.picture()->Handle() != dolu) continue;
      kalp.setPicture(control("imgKalpX").picture());
      const auto& besinci = imgKalp(kKalpSayisi).picture();
      const bool son = besinci && besinci->Handle() == handleOf("imgKalpX");
      if (!son) program().playSound(kKalpGitti);  // the last heart sounds the end of the game instead
      if (son) {
        get<ui::Timer>("tmrHareket").setEnabled(false);
        get<ui::Timer>("tmrSec").setEnabled(false);
        oyunBitti_ = true;
        ilkOnKontrol();
        if (loaded()) bitisKarti();
      }
      return;
    }
    return;
  }
  for (int16_t j = 2; j <= kKalpSayisi; ++j) {
    const auto& p = imgKalp(j).picture();
    if (p && p->Handle() == dolu) {
      imgKalp(int16_t(j - 1)).setPicture(control("imgKalpC").picture());
      return;
    }
  }
}

void FrmOyun::ilkOnKontrol() { scores::ilkOnKontrol(*this, mdlMain_); }

void FrmOyun::KeyDown(int16_t keyCode, int16_t) {
  if (keyCode == kSesTusu) program().setSoundsOn(!program().soundsOn());
  ui::AnimationPlayer& cocuk = swfCocuk();
  if (keyCode == ui::key::Left) {
    yon = 1;
    cocuk.LoadMovie(0, program().path("\\kc_sol.swf"));
    if (cocuk.Left() > 0.0f) cocuk.setLeft(cocuk.Left() - kAdim);
  } else if (keyCode == ui::key::Right) {
    yon = 2;
    cocuk.LoadMovie(0, program().path("\\kc_sag.swf"));
    if (Width() - cocuk.Width() > cocuk.Left()) cocuk.setLeft(cocuk.Left() + kAdim);
  }
}

void FrmOyun::KeyUp(int16_t, int16_t) {
  swfCocuk().LoadMovie(0, program().path(yon == 1 ? "\\kc_sol_dur.swf" : "\\kc_sag_dur.swf"));
}

void FrmOyun::KeyPress(int16_t& keyAscii) {
  if (keyAscii == ui::key::Enter) canDegistir(kCanGider);
}

// A press held on the field walks the child towards the finger as a held arrow key would, and stops it once its
// middle is under the finger: the arrow goes down at the press, repeats at the keyboard's rate without its delay,
// and comes up (the standing movie) under the finger. A finger that moves on starts the walk again; one that
// slides past the child's middle is a player switching arrows: the old arrow comes up, the new one goes down. At
// the field's ends the child stops at the arrow keys' limits.
int16_t FrmOyun::okTarafi(float x) const {
  const ui::Control& cocuk = swfCocuk();
  return x < cocuk.Left() + cocuk.Width() / 2.0f ? ui::key::Left : ui::key::Right;
}

bool FrmOyun::parmakAltinda() const {
  const ui::Control& cocuk = swfCocuk();
  return std::abs(parmakX_ - (cocuk.Left() + cocuk.Width() / 2.0f)) <= kAdim / 2.0f;
}

void FrmOyun::parmagaYuru() {
  if (!parmakBasili_) return;
  if (parmakAltinda()) {
    if (basiliOk_ != 0) okBirak();
    return;
  }
  const int16_t ok = okTarafi(parmakX_);
  if (basiliOk_ != 0 && ok != basiliOk_) okBirak();
  const bool yeni = basiliOk_ == 0;
  basiliOk_ = ok;
  KeyDown(ok, 0);
  if (yeni) repeat([this] { parmagaYuru(); }, true);
}

void FrmOyun::okBirak() {
  stopRepeat();
  const int16_t ok = basiliOk_;
  basiliOk_ = 0;
  KeyUp(ok, 0);
}

void FrmOyun::MouseDown(float x, float) {
  parmakBasili_ = true;
  parmakX_ = x;
  parmagaYuru();
}

void FrmOyun::MouseDrag(float x, float) {
  if (!parmakBasili_) return;
  parmakX_ = x;
  // While walking, the repeat takes the next step; a turn or a new start is at once.
  if (basiliOk_ == 0 || okTarafi(x) != basiliOk_) parmagaYuru();
}

void FrmOyun::MouseUp(float, float) {
  parmakBasili_ = false;
  if (basiliOk_ != 0) okBirak();
}

void FrmOyun::describeVariables(std::vector<std::pair<QString, QString>>& out) const {
  auto n = [&](const char* name, int v) { out.emplace_back(name, QString::number(v)); };
  n("ustSinir", ustSinir);
  n("altSinir", altSinir);
  n("copSayisi", copSayisi);
  n("hizMetal", hizMetal);
  n("hizCam", hizCam);
  n("hizKagit", hizKagit);
  n("hizPlastik", hizPlastik);
  n("hizAtik", hizAtik);
  n("hizCan", hizCan);
  n("hizYavas", hizYavas);
  QStringList speeds;
  for (const auto& s : copHizi) speeds << (s ? QString::number(*s) : QStringLiteral("null"));
  out.emplace_back("copHizi", '[' + speeds.join(',') + ']');
  n("kacanSayisi", kacanSayisi);
  n("hizSayaci", hizSayaci);
  n("yon", yon);
}

}  // namespace game
