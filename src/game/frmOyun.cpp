#include "game/frmOyun.h"

#include <cmath>
#include <limits>

#include "scores/ilkOnKontrol.h"

namespace game {

namespace {

constexpr int16_t kUstSinir = -375;  // a piece starts just above the field (the slot is 375 high)
constexpr int16_t kAltSinir = 6630;  // below the path: the piece is missed
constexpr int16_t kIlkCopSayisi = 5;
constexpr int16_t kIlkHiz = 5;
constexpr int16_t kEnCokCopSayisi = 20;
constexpr uint8_t kHizlanmaAraligi = 20;  // clock ticks between two speed-ups: 10 s at 500 ms
constexpr int kKacanBasinaCan = 5;        // misses that cost one heart
constexpr float kAdim = 100.0f;           // one step of the child
constexpr int16_t kSolOk = 37, kSagOk = 39, kEnter = 13;

}  // namespace

ui::Control& FrmOyun::imgCop(int16_t i) const {
  static const QString name = QStringLiteral("imgCop");
  return control(name, i);
}

ui::Control& FrmOyun::imgKalp(int16_t j) const {
  static const QString name = QStringLiteral("imgKalp");
  return control(name, j);
}

FrmOyun::FrmOyun(ui::Program& program, scores::MdlMain& mdlMain)
    : Screen(program, ui::screenDefinition("frmOyun")), mdlMain_(mdlMain) {
  on("tmrHareket").Timer = [this] { tmrHareket_Timer(); };
  on("tmrSec").Timer = [this] { tmrSec_Timer(); };
}

void FrmOyun::hizTablosu() {
  hizCam = int16_t(hizMetal + 5);
  hizKagit = int16_t(hizMetal + 10);
  hizPlastik = int16_t(hizMetal + 15);
  hizAtik = int16_t(hizMetal + 20);
  hizCan = int16_t(hizMetal + 22);
  hizYavas = int16_t(hizMetal + 25);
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
  swfCocuk().LoadMovie(0, program().path("\\kc_sol_dur.swf"));
  for (int16_t i = 1; i <= copSayisi; ++i) {
    ui::Control& cop = loadElement("imgCop", i);
    cop.setVisible(false);
    cop.ZOrder(0);
  }
  imgCop(0).ZOrder(0);
  const ui::Picture& dolu = control("imgKalpC").picture();
  for (int16_t j = 1; j <= 5; ++j) imgKalp(j).setPicture(dolu);
}

void FrmOyun::Unload_() { program().screen("frmMain").Show(); }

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
        canDegistir(1);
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
  if (h == handleOf("imgMetal")) {
    addToScore(1);
  } else if (h == handleOf("imgCam")) {
    addToScore(2);
  } else if (h == handleOf("imgKagit")) {
    addToScore(3);
  } else if (h == handleOf("imgPlastik")) {
    addToScore(4);
  } else if (h == handleOf("imgAtik")) {
    addToScore(-5);
  } else if (h == handleOf("imgCan")) {
    canDegistir(2);
  } else if (h == handleOf("imgYavas")) {
    if (hizMetal > 5) {
      hizMetal = int16_t(hizMetal - 5);
      hizTablosu();
    } else {
      addToScore(5);
    }
  }
  static_cast<ui::Label&>(control("Label1")).setCaption(QString::number(mdlMain_.Skor));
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
  const int16_t k = rastgeleSayi(25);
  const int16_t x = rastgeleSayi(9800);
  ui::Control& cop = imgCop(slot);
  cop.move(float(x), float(ustSinir));
  cop.setVisible(true);

  // The release table: k from 1 to 25 chooses the kind, in these shares.
  struct Kind {
    int16_t upTo;
    const char* holder;
    int16_t FrmOyun::*speed;
  };
  static const Kind kinds[] = {{10, "imgMetal", &FrmOyun::hizMetal}, {15, "imgCam", &FrmOyun::hizCam},
                               {18, "imgKagit", &FrmOyun::hizKagit}, {21, "imgPlastik", &FrmOyun::hizPlastik},
                               {23, "imgAtik", &FrmOyun::hizAtik},   {24, "imgYavas", &FrmOyun::hizYavas},
                               {25, "imgCan", &FrmOyun::hizCan}};
  for (const Kind& kind : kinds) {
    if (k <= kind.upTo) {
      cop.setPicture(control(kind.holder).picture());
      copHizi[slot] = this->*kind.speed;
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
  if (deger == 1) {
    for (int16_t j = 1; j <= 5; ++j) {
      ui::Control& kalp = imgKalp(j);
      if (!kalp.picture() || kalp.picture()->Handle() != dolu) continue;
      kalp.setPicture(control("imgKalpX").picture());
      const auto& besinci = imgKalp(5).picture();
      if (besinci && besinci->Handle() == handleOf("imgKalpX")) {
        get<ui::Timer>("tmrHareket").setEnabled(false);
        get<ui::Timer>("tmrSec").setEnabled(false);
        oyunBitti_ = true;
        ilkOnKontrol();
      }
      return;
    }
    return;
  }
  for (int16_t j = 2; j <= 5; ++j) {
    const auto& p = imgKalp(j).picture();
    if (p && p->Handle() == dolu) {
      imgKalp(int16_t(j - 1)).setPicture(control("imgKalpC").picture());
      return;
    }
  }
}

void FrmOyun::ilkOnKontrol() { scores::ilkOnKontrol(*this, mdlMain_); }

void FrmOyun::KeyDown(int16_t keyCode, int16_t) {
  ui::AnimationPlayer& cocuk = swfCocuk();
  if (keyCode == kSolOk) {
    yon = 1;
    cocuk.LoadMovie(0, program().path("\\kc_sol.swf"));
    if (cocuk.Left() > 0.0f) cocuk.setLeft(cocuk.Left() - kAdim);
  } else if (keyCode == kSagOk) {
    yon = 2;
    cocuk.LoadMovie(0, program().path("\\kc_sag.swf"));
    if (Width() - cocuk.Width() > cocuk.Left()) cocuk.setLeft(cocuk.Left() + kAdim);
  }
}

void FrmOyun::KeyUp(int16_t, int16_t) {
  swfCocuk().LoadMovie(0, program().path(yon == 1 ? "\\kc_sol_dur.swf" : "\\kc_sag_dur.swf"));
}

void FrmOyun::KeyPress(int16_t& keyAscii) {
  if (keyAscii == kEnter) canDegistir(1);
}

// A press on the field held down walks the child as a held arrow key: the left arrow when the press is left of the
// child's middle, the right arrow otherwise. The arrow goes down at the press and repeats at the keyboard's pace
// until the release, which lets it go. Sliding past the child's middle is what a player switching arrows does:
// the old arrow comes up (the standing movie), the new one goes down, and the repeat starts over with its delay.
int16_t FrmOyun::okTarafi(float x) const {
  const ui::Control& cocuk = swfCocuk();
  return x < cocuk.Left() + cocuk.Width() / 2.0f ? kSolOk : kSagOk;
}

void FrmOyun::okBas(int16_t ok) {
  basiliOk_ = ok;
  KeyDown(ok, 0);
  repeat([this] { KeyDown(basiliOk_, 0); });
}

void FrmOyun::MouseDown(float x, float) { okBas(okTarafi(x)); }

void FrmOyun::MouseDrag(float x, float) {
  if (basiliOk_ == 0) return;
  const int16_t ok = okTarafi(x);
  if (ok == basiliOk_) return;
  stopRepeat();
  KeyUp(basiliOk_, 0);
  okBas(ok);
}

void FrmOyun::MouseUp(float, float) {
  if (basiliOk_ == 0) return;
  stopRepeat();
  const int16_t ok = basiliOk_;
  basiliOk_ = 0;
  KeyUp(ok, 0);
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
