// tarvelo-shots OUTDIR: renders every screen of the game, as loaded and in a few typical states, to PNG files.
// Runs without a display (offscreen platform); movies and clips are read from the folder of the executable.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <functional>

#include "app/process.h"
#include "app/scripted.h"
#include "media/audio/audio_player.h"
#include "screens/art.h"
#include "screens/registry.h"
#include "screens/screens.h"
#include "ui/view.h"

namespace {

bool save(ui::Screen& s, const QDir& out, const QString& file) {
  QCoreApplication::processEvents();
  const QPixmap shot = s.view()->grab();
  const bool ok = shot.save(out.filePath(file));
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(out.filePath(file)));
  return ok;
}

// A clip that stands still at one point: the captions show the cue of that moment.
class HeldClip : public media::AudioOutput {
 public:
  explicit HeldClip(const std::int64_t& at) : at_(at) {}
  void open(const QString&) override {}
  void play() override {}
  void pause() override {}
  void close() override {}
  std::int64_t position() const override { return at_; }

 private:
  const std::int64_t& at_;
};

// Shows a screen, lets `act` bring it to a state, saves it to `file` and unloads it.
using Shoot =
    std::function<void(const QString& screen, const QString& file, const std::function<void(ui::Screen&)>& act)>;

// Every screen as loaded, then the typical states; `clipAt` is where every clip stands.
void shootAll(const Shoot& shoot, screens::Screens& screens, std::int64_t& clipAt, ui::WidgetViews& views) {
  for (const screens::ScreenEntry& s : screens::screenTable()) shoot(s.name, s.name + ".png", nullptr);

  shoot("frmMain", "frmMain-highlight.png", [](ui::Screen& s) { s.raiseMouseMove(s.control("imgButton", 4)); });
  shoot("frmOyun", "frmOyun-playing.png", [&](ui::Screen& s) {
    // Some pieces in the air, a lost heart and a few points.
    for (int i = 0; i < 60; ++i) s.raiseTimer(s.control("tmrSec"));
    for (int i = 0; i < 300; ++i) s.raiseTimer(s.control("tmrHareket"));
    int16_t enter = 13;
    s.KeyPress(enter);
    screens.mdlMain.Skor = 17;
    s.get<ui::Label>("Label1").setCaption("17");
  });
  shoot("frmStory", "frmStory-playing.png", [](ui::Screen& s) {
    s.raiseClick(s.control("picBasla"));
    s.raiseClick(s.control("picDur"));
  });
  shoot("frmYonerge", "frmYonerge-on.png", [](ui::Screen& s) { s.raiseClick(s.control("picAc")); });

  // The captions: a cue of two lines on each narrated screen, in a window and in full screen.
  clipAt = 10000;
  shoot("frmStory", "frmStory-caption.png", [](ui::Screen& s) { s.raiseClick(s.control("picBasla")); });
  clipAt = 17000;
  shoot("frmYonerge", "frmYonerge-caption.png", [](ui::Screen& s) { s.raiseClick(s.control("picAc")); });
  views.setFullScreen(true);
  shoot("frmYonerge", "frmYonerge-caption-full.png", [](ui::Screen& s) { s.raiseClick(s.control("picAc")); });
  views.setFullScreen(false);
  // The panels: the card that ends a game without a top-ten score, and the question before leaving a running game.
  shoot("frmOyun", "frmOyun-ended.png", [](ui::Screen& s) {
    for (int i = 0; i < 5 && s.loaded(); ++i) s.keyTyped(13);
  });
  shoot("frmOyun", "frmOyun-leaving.png", [](ui::Screen& s) { s.keyPressed(27, 0); });
  shoot("frmMain", "frmMain-closing.png", [](ui::Screen& s) { s.closeButtonPressed(); });
}

}  // namespace

int main(int argc, char** argv) {
  app::prepareProcess(app::Display::None);
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: tarvelo-shots OUTDIR\n");
    return 2;
  }
  QDir out(QString::fromLocal8Bit(argv[1]));
  out.mkpath(".");
  screens::installArt();
  app::QueuedRandom random(11);
  app::ScriptedBoxes dialogs(QStringLiteral("Deniz"));
  ui::WidgetViews views;
  ui::Program::Services services;
  services.folder = QCoreApplication::applicationDirPath();
  services.random = &random;
  services.dialogs = &dialogs;
  services.views = &views;
  std::int64_t clipAt = 0;  // where every clip stands, in milliseconds
  services.audio = [&clipAt](const QString&) {
    return std::make_unique<media::AudioPlayer>(std::make_unique<HeldClip>(clipAt));
  };
  screens::Screens screens;
  ui::Program program(services, screens.factory());
  bool ok = true;
  auto shoot = [&](const QString& screen, const QString& file, const std::function<void(ui::Screen&)>& act) {
    program.event([&] {
      ui::Screen& s = program.screen(screen);
      s.Show();
      if (act) act(s);
    });
    ok = save(program.screen(screen), out, file) && ok;
    program.event([&] { program.screen(screen).Unload(); });
  };

  shootAll(shoot, screens, clipAt, views);
  return ok ? 0 : 1;
}
