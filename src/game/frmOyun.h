#pragma once

// The game's Turkish names, for a reader without Turkish (the names are the game's own and stay as they are):
//   frmOyun       the game screen ("oyun": game)
//   swfCocuk      the child's movie ("çocuk": child); okTarafi, okBas, basiliOk_: the arrow a press stands for,
//                 pressing it, the arrow held ("ok": arrow); yon: the way the child faced last ("yön": direction)
//   imgCop        the slots of the falling pieces ("çöp": waste); copSayisi: the highest slot index ("sayı":
//                 number); copHizi: the speed each slot's piece was released with ("hız": speed)
//   copBirak      releases a piece into a slot ("bırak": let go); rastgeleSayi: a random whole number ("rastgele":
//                 random); puanla: scores a caught piece ("puan": points)
//   imgMetal, imgCam, imgKagit, imgPlastik, imgAtik, imgYavas, imgCan
//                 the pictures of the kinds: metal, glass ("cam"), paper ("kağıt"), plastic, waste that cannot be
//                 recycled ("atık"), slow-down ("yavaş": slow), extra life ("can": life)
//   hizMetal …    each kind's falling speed; hizTablosu: the table that sets the six others from hizMetal;
//                 hizSayaci: clock ticks since the last speed-up ("sayaç": counter)
//   ustSinir, altSinir   the start height and the bottom line ("üst": upper, "alt": lower, "sınır": limit)
//   kacanSayisi   misses not yet paid for with a heart ("kaçan": one that got away)
//   imgKalp       the five hearts ("kalp": heart); imgKalpC holds the full heart, imgKalpX the empty one
//   canDegistir   takes a heart away or gives one back ("can": life, "değiştir": change)
//   ilkOnKontrol  the top-ten entry at the end of a game ("ilk on": first ten, "kontrol": check)
//   tmrHareket, tmrSec   the movement timer (10 ms, "hareket": movement) and the clock timer (500 ms)
//   txtMecbur     the text box that takes the focus out of sight ("mecbur": obliged); Label1 shows the score
//   Skor          the score, program-wide in mdlMain

#include <array>
#include <optional>

#include "scores/mdlMain.h"
#include "ui/program.h"

namespace game {

// The game screen: pieces of waste fall, the child walks along the path and catches them, each kind scores as
// its material says, and the game ends when the fifth heart is lost.
class FrmOyun : public ui::Screen {
 public:
  FrmOyun(ui::Program& program, scores::MdlMain& mdlMain);
  // The screen as it loads, before its Load event runs (frmOyun_layout.cpp).
  static const ui::ScreenDef& layout();

  void Load() override;
  void Form_Unload() override;
  void KeyDown(int16_t keyCode, int16_t shift) override;
  void KeyUp(int16_t keyCode, int16_t shift) override;
  void KeyPress(int16_t& keyAscii) override;
  void MouseDown(float x, float y) override;
  void MouseDrag(float x, float y) override;
  void MouseUp(float x, float y) override;
  void leaveAsked(LeaveBy how) override;
  void describeVariables(std::vector<std::pair<QString, QString>>& out) const override;

  // Private procedures of the screen, public for the tests that pin their rules.
  void tmrHareket_Timer();
  void tmrSec_Timer();
  void copBirak(uint8_t slot);
  int16_t rastgeleSayi(int16_t n);
  // canDegistir's byte: 1 takes a heart away; any other value gives one back, and the game passes 2.
  static constexpr uint8_t kCanGider = 1, kCanGelir = 2;  // a heart goes ("gider"), a heart comes back ("gelir")
  void canDegistir(uint8_t deger);
  void puanla(int16_t slot);  // the scoring of a caught piece
  void ilkOnKontrol();

  // The game's variables: they live as long as the screen object, across games.
  int16_t ustSinir = 0;   // start height, and the smallest Top at which a piece falls
  int16_t altSinir = 0;   // a piece below this line is missed
  int16_t copSayisi = 0;  // highest slot index
  int16_t hizMetal = 0, hizCam = 0, hizKagit = 0, hizPlastik = 0, hizAtik = 0, hizCan = 0, hizYavas = 0;
  std::array<std::optional<int16_t>, 22> copHizi{};  // the speed each slot's piece was released with
  int16_t kacanSayisi = 0;                           // misses not yet paid for with a heart
  uint8_t hizSayaci = 0;                             // clock ticks since the last speed-up
  uint8_t yon = 0;                                   // facing at the last arrow key: 0 none yet, 1 left, 2 right

 private:
  void hizTablosu();  // the six other speeds follow the base speed
  void addToScore(int delta);
  ui::Control& imgCop(int16_t i) const;
  ui::Control& imgKalp(int16_t j) const;
  ui::AnimationPlayer& swfCocuk() const { return get<ui::AnimationPlayer>("swfCocuk"); }
  uint32_t handleOf(const QString& holder) const;
  int16_t okTarafi(float x) const;  // the arrow a press at x stands for
  bool parmakAltinda() const;       // the child's middle is under the finger
  void parmagaYuru();               // one step towards the finger, or a stop under it
  void okBirak();                   // the arrow a held press stands for comes up
  void cikisSorusu();
  void bitisKarti();
  void yenidenOyna();

  scores::MdlMain& mdlMain_;  // the program-wide data: the game sets its Skor

  int16_t basiliOk_ = 0;        // the arrow a held press stands for (37 or 39); 0 while the child does not walk for it
  bool parmakBasili_ = false;   // a press is held on the field
  float parmakX_ = 0;           // where the held press is, twips
  bool yenidenBaslat_ = false;  // the screen closes to load again at once, not to go back to the menu

  bool oyunBitti_ = false;  // the fifth heart is lost: the event that lost it touches nothing more
};

}  // namespace game
