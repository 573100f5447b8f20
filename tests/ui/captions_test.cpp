// The narration's captions: the cue being spoken comes and goes with the clip, pauses with it and starts over with
// it; a missing or damaged caption file shows nothing and changes nothing else; the key C and the program's option
// switch them; and in a window a change of cue repaints only the band.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "media/audio/system_audio_output.h"
#include "support/painting.h"
#include "support/test_program.h"
#include "ui/view.h"

namespace {

using testing_support::waitUntil;

// Two cues inside a one-second clip, and the story's first clip made of it.
const QByteArray kTwoCues = "WEBVTT\n\n00:00.250 --> 00:00.500\nbir\n\n00:00.500 --> 00:00.750\niki\n";

struct Narration : testing::Test, testing_support::TestProgram {
  explicit Narration(ui::ViewFactory* views = nullptr) : TestProgram(views) {
    services.folder = folder.path();
    // The system's own output, timed by its clock as where no sound device answers: positions as a real clip's.
    services.audio = [](const QString&) {
      return std::make_unique<media::AudioPlayer>(media::makeSystemAudioOutput(media::SinkChoice::SilentTimer));
    };
    EXPECT_TRUE(QFile::copy(QStringLiteral(TARVELO_TEST_CLIP), folder.filePath("dede1.mp3")));
    write("dede1.vtt", kTwoCues);
  }
  void start() { program = std::make_unique<ui::Program>(services, screens.factory()); }
  void write(const QString& name, const QByteArray& bytes) {
    QFile f(folder.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  ui::Screen& story() { return program->screen("frmStory"); }
  QString caption() { return story().caption(); }
  void click(const char* control) {
    program->event([&] { story().raiseClick(story().control(control)); });
  }
  void key(ui::Screen& s, int16_t code) {
    program->event([&] { s.keyPressed(code, 0); });
  }
  QString adim() {
    std::vector<std::pair<QString, QString>> vars;
    story().describeVariables(vars);
    return vars.at(0).second;
  }

  QTemporaryDir folder;
};

TEST_F(Narration, ACaptionComesWithItsCuePausesWithTheClipAndStartsOverWithIt) {
  start();
  show("frmStory");
  click("picBasla");
  EXPECT_EQ(caption(), "");  // the clip's first quarter second is silence
  EXPECT_TRUE(waitUntil([&] { return caption() == "bir"; }, 3000));
  EXPECT_TRUE(waitUntil([&] { return caption() == "iki"; }, 3000));

  click("picDur");  // paused: the cue stays, and the clip does not end
  testing_support::waitUntil([] { return false; }, 600);
  EXPECT_EQ(caption(), "iki");
  EXPECT_EQ(adim(), "1");

  // Resumed ("Devam et"), it runs out: the band goes with the last cue, and the story moves on to a clip without
  // captions.
  click("picDur");
  EXPECT_TRUE(waitUntil([&] { return adim() == "2"; }, 3000));
  EXPECT_EQ(caption(), "");

  click("picBasla");  // "Tekrar Dinle": the first clip's captions from its start
  EXPECT_EQ(caption(), "");
  EXPECT_TRUE(waitUntil([&] { return caption() == "bir"; }, 3000));

  // C hides and shows the caption without touching the clip.
  key(story(), ui::Screen::kCaptionKey);
  EXPECT_EQ(caption(), "");
  EXPECT_EQ(story().get<ui::MultimediaControl>("mmcStory").caption(), "bir");
  key(story(), ui::Screen::kCaptionKey);
  EXPECT_EQ(caption(), "bir");
}

TEST_F(Narration, AMissingOrDamagedCaptionFileShowsNothingAndTheStoryGoesOn) {
  start();
  struct Case {
    const char* what;
    std::optional<QByteArray> file;  // none: no file
  };
  for (const Case& c : {Case{"no file", std::nullopt}, Case{"not WebVTT", QByteArray("\x00\xff garbage\n", 11)},
                        Case{"cues unreadable", QByteArray("WEBVTT\n\n00:00.2x0 --> 00:00.500\nbir\n")},
                        Case{"a folder", std::nullopt}}) {
    QFile::remove(folder.filePath("dede1.vtt"));
    if (c.file) write("dede1.vtt", *c.file);
    if (QString(c.what) == "a folder") {
      ASSERT_TRUE(QDir(folder.path()).mkdir("dede1.vtt"));
    }
    show("frmStory");
    click("picBasla");
    bool shown = false;
    EXPECT_TRUE(waitUntil(
        [&] {
          shown = shown || !caption().isEmpty();
          return adim() == "2";
        },
        3000))
        << c.what;
    EXPECT_FALSE(shown) << c.what;
    program->event([&] { story().Unload(); });
    QDir(folder.filePath("dede1.vtt")).removeRecursively();
  }
}

TEST_F(Narration, CaptionsStartAsTheProgramSaysAndTheKeySwitchesThemOnlyWhereSomethingIsNarrated) {
  services.captionsOn = false;
  start();
  EXPECT_FALSE(program->captionsOn());
  show("frmStory");
  click("picBasla");
  EXPECT_TRUE(waitUntil([&] { return story().get<ui::MultimediaControl>("mmcStory").caption() == "bir"; }, 3000));
  EXPECT_EQ(caption(), "");
  key(story(), ui::Screen::kCaptionKey);
  EXPECT_TRUE(program->captionsOn());
  EXPECT_EQ(caption(), "bir");

  // The menu has no narration; the game screen takes every key for the game itself.
  program->event([&] { story().Unload(); });
  key(program->screen("frmMain"), ui::Screen::kCaptionKey);
  EXPECT_TRUE(program->captionsOn());
  show("frmOyun");
  key(program->screen("frmOyun"), ui::Screen::kCaptionKey);
  EXPECT_TRUE(program->captionsOn());
}

// The story in a real window, its movie held: the window changes only where the caption band lies.
struct NarrationWindow : Narration {
  NarrationWindow() : Narration(&views) {}
  ui::WidgetViews views;
};

TEST_F(NarrationWindow, AChangeOfCueRepaintsOnlyTheBand) {
  start();
  for (bool fullScreen : {false, true}) {
    views.setFullScreen(fullScreen);
    show("frmStory");
    ui::ScreenView& v = *story().view();
    v.setMoviesRunning(false);
    click("picBasla");
    testing_support::settle();
    testing_support::PaintSpy spy;
    v.installEventFilter(&spy);
    EXPECT_TRUE(waitUntil([&] { return caption() == "bir"; }, 3000));
    testing_support::settle();
    v.removeEventFilter(&spy);
    const QRect band = v.toWindow(ui::CaptionBand::area());
    EXPECT_TRUE(spy.painted.contains(band)) << fullScreen;
    EXPECT_TRUE(QRegion(band.adjusted(-1, -1, 1, 1)).contains(spy.painted.boundingRect())) << fullScreen;

    // The band is there while the captions are on, and only then.
    const QImage on = v.grab(band).toImage();
    key(story(), ui::Screen::kCaptionKey);
    testing_support::settle();
    EXPECT_NE(v.grab(band).toImage(), on) << fullScreen;
    key(story(), ui::Screen::kCaptionKey);
    testing_support::settle();
    EXPECT_EQ(v.grab(band).toImage(), on) << fullScreen;
    program->event([&] { story().Unload(); });
  }
  views.setFullScreen(false);
}

}  // namespace
