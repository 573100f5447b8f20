// The game screen as it loads, before its Load event runs.
// Positions and sizes are twips (15 to the pixel); controls are listed in stored order, front to back within
// their layer.

#include "game/frmOyun.h"

namespace game {
namespace {

using ui::ControlDef;
using ui::Kind;
using ui::ScreenDef;

const QString kComic = QStringLiteral("Comic Sans MS");

ControlDef timer(QString name, int interval) {
  return {.kind = Kind::Timer, .name = std::move(name), .visible = false, .interval = interval, .enabled = true};
}

// The hidden frame: the game's timers and the holders of the pictures the game hands around.
ControlDef hiddenFrame() {
  ControlDef frame{.kind = Kind::Frame,
                   .name = "Frame1",
                   .left = 7560,
                   .top = 1080,
                   .width = 1935,
                   .height = 2895,
                   .visible = false,
                   .tabIndex = 3};
  frame.children.push_back(timer("tmrSec", 500));
  frame.children.push_back(timer("tmrHareket", 10));
  // Holders of the pieces' picture objects: the code hands these very objects to the falling slots.
  for (const char* piece : {"Metal", "Plastik", "Kagit", "Cam", "Atik", "Yavas", "Can"}) {
    frame.children.push_back({.kind = Kind::Image,
                              .name = QStringLiteral("img") + piece,
                              .width = 450,
                              .height = 375,
                              .visible = false,
                              .picture = QStringLiteral("game/") + QString::fromLatin1(piece).toLower(),
                              .stretch = true});
  }
  for (const auto& [name, picture] : {std::pair{"imgKalpX", "game/kalp_bos"}, std::pair{"imgKalpC", "game/kalp_dolu"}})
    frame.children.push_back(
        {.kind = Kind::Image, .name = name, .width = 600, .height = 480, .picture = picture, .stretch = true});
  return frame;
}

// The five hearts along the bottom.
void addHearts(ScreenDef& s) {
  for (int j = 1; j <= 5; ++j) {
    s.controls.push_back({.kind = Kind::Image,
                          .name = "imgKalp",
                          .index = j,
                          .left = 720 * (j - 1),
                          .top = 6600,
                          .width = 600,
                          .height = 480,
                          .stretch = true});
  }
}

ScreenDef build() {
  ScreenDef s{"frmOyun", "Tarvelo - Oyun Ekranı", "game/landscape", true, {}};
  s.controls.push_back(hiddenFrame());

  // The lowest tab index: it takes the focus, out of sight.
  s.controls.push_back({.kind = Kind::TextBox,
                        .name = "txtMecbur",
                        .left = 9700,
                        .top = 5640,
                        .width = 150,
                        .height = 285,
                        .tabIndex = 0});
  s.controls.push_back({.kind = Kind::AnimationPlayer,
                        .name = "swfCocuk",
                        .left = 4200,
                        .top = 5040,
                        .width = 1335,
                        .height = 1335,
                        .tabIndex = 1,
                        // Standing and walking, each way: every arrow key loads one of them.
                        .movies = {"\\kc_sol_dur.swf", "\\kc_sol.swf", "\\kc_sag.swf", "\\kc_sag_dur.swf"}});
  s.controls.push_back({.kind = Kind::PictureBox,
                        .name = "imgCop",
                        .index = 0,
                        .left = 9360,
                        .top = 100,
                        .width = 450,
                        .height = 375,
                        .visible = false,
                        .tabIndex = 4});
  s.controls.push_back({.kind = Kind::Label,
                        .name = "Label2",
                        .left = 6840,
                        .top = 6600,
                        .width = 1215,
                        .height = 495,
                        .caption = "Puanınız:",
                        .font = kComic,
                        .fontPoints = 14.25,
                        .tabIndex = 5});
  addHearts(s);
  s.controls.push_back({.kind = Kind::Label,
                        .name = "Label1",
                        .left = 8040,
                        .top = 6600,
                        .width = 180,
                        .height = 390,
                        .autoSize = true,
                        .caption = "0",
                        .font = kComic,
                        .fontPoints = 14.25,
                        .tabIndex = 2});
  return s;
}

}  // namespace

const ui::ScreenDef& FrmOyun::layout() {
  static const ui::ScreenDef layout = build();
  return layout;
}

}  // namespace game
