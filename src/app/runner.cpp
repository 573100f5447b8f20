#include "app/runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <istream>
#include <ostream>
#include <string>
#include <utility>

#include "app/scripted.h"
#include "media/audio/audio_player.h"
#include "media/audio/sound_effects.h"
#include "scores/score_file.h"
#include "screens/registry.h"
#include "screens/screens.h"

namespace app {

namespace {

[[noreturn]] void fail(const QString& message) { throw Runner::Stop{2, message}; }

// Which screen defines a control, and whether it is a control array; looked up from the definitions, so that a
// name is known even while its screen is not loaded.
struct Owner {
  QString screen;
  bool array = false;
  ui::Kind kind{};
};

std::optional<Owner> ownerOf(const QString& control) {
  std::function<std::optional<Owner>(const QString&, const std::vector<ui::ControlDef>&)> search =
      [&](const QString& screen, const std::vector<ui::ControlDef>& defs) -> std::optional<Owner> {
    for (const auto& d : defs) {
      if (d.name == control) return Owner{screen, d.index >= 0, d.kind};
      if (auto found = search(screen, d.children)) return found;
    }
    return std::nullopt;
  };
  for (const screens::ScreenEntry& s : screens::screenTable())
    if (auto found = search(s.name, s.layout().controls)) return found;
  return std::nullopt;
}

bool isScreen(const QString& name) { return screens::findScreen(name) != nullptr; }

QJsonValue number(float v) { return QJsonValue(double(v)); }

// Openings that many scripts share, named for what they bring about; `use NAME` runs their lines as if they stood
// in the script. Each catch releases one piece into slot 0 at Left 4300, inside the standing child's catch area
// (4200 to 5535), and lets it fall for the movement ticks its kind's first speed takes to reach the child.
struct Preamble {
  const char* name;
  std::initializer_list<const char*> lines;
};
const Preamble kPreambles[] = {
    {"one metal piece caught", {"rng 0 0.015 0.43005", "timer tmrSec 1", "timer tmrHareket 1084"}},
    {"one glass piece caught", {"rng 0 0.115 0.43005", "timer tmrSec 1", "timer tmrHareket 542"}},
    {"one paper piece caught", {"rng 0 0.165 0.43005", "timer tmrSec 1", "timer tmrHareket 362"}},
    {"one waste piece caught", {"rng 0 0.225 0.43005", "timer tmrSec 1", "timer tmrHareket 217"}},
    {"one heart piece caught", {"rng 0 0.255 0.43005", "timer tmrSec 1", "timer tmrHareket 201"}},
};

QJsonObject describe(const ui::Control& c) {
  using ui::Kind;
  QJsonObject o;
  o["name"] = c.name();
  o["index"] = c.index() ? QJsonValue(*c.index()) : QJsonValue();
  o["visible"] = c.placed() ? c.Visible() : false;
  for (const char* k :
       {"left", "top", "width", "height", "picture", "handle", "caption", "enabled", "movie", "movieLoads"})
    o[k] = QJsonValue();
  if (c.placed()) {
    o["left"] = number(c.Left());
    o["top"] = number(c.Top());
    o["width"] = number(c.Width());
    o["height"] = number(c.Height());
  }
  if ((c.kind() == Kind::Image || c.kind() == Kind::PictureBox) && c.picture()) {
    o["picture"] = c.picture()->source();
    o["handle"] = qint64(c.picture()->Handle());
  }
  if (c.kind() == Kind::Label) o["caption"] = static_cast<const ui::Label&>(c).Caption();
  if (c.kind() == Kind::Timer) o["enabled"] = static_cast<const ui::Timer&>(c).Enabled();
  if (c.kind() == Kind::AnimationPlayer) {
    const auto& p = static_cast<const ui::AnimationPlayer&>(c);
    if (!p.movie().isEmpty()) o["movie"] = p.movie().section(QRegularExpression(R"([\\/])"), -1);
    o["movieLoads"] = p.movieLoads();
  }
  return o;
}

}  // namespace

// The keyboard's auto-repeat on the script's clock: `repeat MS` lets a held press be held that much longer.
class Runner::ScriptRepeat : public ui::KeyRepeat {
 public:
  void start(std::function<void()> repeat, bool atOnce) override {
    action_ = std::move(repeat);
    atOnce_ = atOnce;
    held_ = 0;
  }
  void stop() override { action_ = nullptr; }
  void hold(int64_t ms) {
    const int64_t before = rate_.repeatsAfter(held_, atOnce_);
    held_ += ms;
    for (int64_t n = rate_.repeatsAfter(held_, atOnce_) - before; n > 0 && action_; --n) {
      auto action = action_;  // a repeat may stop the repeating
      action();
    }
  }

 private:
  ui::RepeatRate rate_;  // the common desktop pace: 500 ms, then 30 a second
  std::function<void()> action_;
  bool atOnce_ = false;
  int64_t held_ = 0;
};

// A multimedia control of the scripted program: it records the words it is given and makes no sound; its Done
// event comes only from the script.
class Runner::RecordingAudio : public media::AudioControl {
 public:
  RecordingAudio(QString control, std::vector<AudioWord>& record) : control_(std::move(control)), record_(record) {}
  void setDeviceType(const QString& v) override { record_.push_back({control_, "DeviceType", v}); }
  void setFileName(const QString& v) override { record_.push_back({control_, "FileName", QFileInfo(v).fileName()}); }
  void setCommand(const QString& v) override {
    record_.push_back({control_, "Command", v});
    const QString word = v.trimmed().toLower();
    if (word == QLatin1String("open"))
      state_ = State::Ready;
    else if (word == QLatin1String("close"))
      state_ = State::Closed;
    else if (word == QLatin1String("play") && state_ != State::Closed)
      state_ = State::Playing;
    else if (word == QLatin1String("pause") && state_ == State::Playing)
      state_ = State::Paused;
  }
  // As the words they stand for; the script's clips have no clock, so an open clip is always at its start.
  void pause() override {
    if (state_ == State::Playing) setCommand(QStringLiteral("pause"));
  }
  void resume() override {
    if (state_ == State::Paused) setCommand(QStringLiteral("play"));
  }
  bool paused() const override { return state_ == State::Paused; }
  std::int64_t position() const override { return state_ == State::Closed ? -1 : 0; }

 private:
  enum class State { Closed, Ready, Playing, Paused };
  QString control_;
  std::vector<AudioWord>& record_;
  State state_ = State::Closed;
};

// The sound effects of the scripted program: once the script says `record sounds`, each effect played goes into the
// audio record as {"control": "sound", "op": "play", "value": FILE}; before that, none is recorded, so that the
// dumps of scripts that do not ask for them stay as they were.
class Runner::RecordingSounds : public media::SoundEffects {
 public:
  explicit RecordingSounds(std::vector<AudioWord>& record) : record_(record) {}
  void load(const QStringList&) override {}
  void play(const QString& path) override {
    if (recording) record_.push_back({"sound", "play", QFileInfo(path).fileName()});
  }
  bool recording = false;

 private:
  std::vector<AudioWord>& record_;
};

Runner::Runner(const QString& folder, const QString& scoreFolder,
               std::optional<std::chrono::milliseconds> scoreLockWait)
    : random_(std::make_unique<QueuedRandom>()),
      boxes_(std::make_unique<ScriptedBoxes>()),
      repeat_(std::make_unique<ScriptRepeat>()),
      sounds_(std::make_unique<RecordingSounds>(audio_)),
      fileFolder_(scoreFolder.isEmpty() ? folder : scoreFolder) {
  ui::Program::Services services;
  services.folder = folder;
  services.scoreFolder = scoreFolder;
  services.random = random_.get();
  services.dialogs = boxes_.get();
  services.keyRepeat = repeat_.get();
  services.audio = [this](const QString& control) { return std::make_unique<RecordingAudio>(control, audio_); };
  services.effects = sounds_.get();
  services.scoreLockWait = scoreLockWait;
  program_ = std::make_unique<ui::Program>(services, screens_.factory());
}

Runner::~Runner() = default;

void Runner::atNextInput(std::function<void()> action) { boxes_->atNextInput = std::move(action); }

int Runner::run(std::istream& in, Streams streams) {
  std::ostream& out = streams.out;
  std::ostream& err = streams.err;
  std::string raw;
  try {
    while (std::getline(in, raw)) {
      execute(QString::fromUtf8(raw), out);
      out.flush();
    }
    finish();
  } catch (const Stop& stop) {
    err << stop.message.toStdString() << '\n';
    return stop.code;
  } catch (const ui::RuntimeError& e) {
    err << "run-time error: " << e.what() << '\n';
    return 4;
  }
  return 0;
}

struct Runner::Line {
  Runner& runner;
  QString text;  // without its line end; "answer" keeps the spaces of its text
  QString trimmed;
  QStringList words;

  ui::Program& program() const { return *runner.program_; }
  ui::Screen& screen(int at) const {
    if (words.size() <= at || !isScreen(words[at])) fail("unknown screen in: " + trimmed);
    return program().screen(words[at]);
  }
  ui::Screen& loadedScreen(int at) const {
    ui::Screen& s = screen(at);
    if (!s.loaded()) fail("screen " + s.name() + " is not loaded");
    return s;
  }
  double pixel(int at) const {
    bool ok = false;
    const double v = words.size() > at ? words[at].toDouble(&ok) : 0;
    if (!ok || !std::isfinite(v) || v < -100000 || v > 100000) fail("bad position in: " + trimmed);
    return v;
  }
  int16_t integer(int at) const {
    bool ok = false;
    const int v = words.size() > at ? words[at].toInt(&ok) : 0;
    if (!ok || v < -32768 || v > 65535) fail("bad number in: " + trimmed);
    return int16_t(v);
  }
  // The control named by the words after the command: NAME, or NAME INDEX for an element of a control array.
  // Its screen must be loaded.
  std::pair<ui::Screen&, ui::Control&> control() const {
    if (words.size() < 2 || words.size() > 3) fail("usage: " + words.join(' '));
    const QString& name = words[1];
    const auto owner = ownerOf(name);
    if (!owner) fail("unknown control " + name);
    std::optional<int16_t> index;
    if (words.size() == 3) {
      bool ok = false;
      const int i = words[2].toInt(&ok);
      if (!ok || !owner->array || i < -32768 || i > 32767) fail("bad index for " + name + ": " + words[2]);
      index = int16_t(i);
    } else if (owner->array) {
      fail(name + " is a control array: give an index");
    }
    ui::Screen* s = program().existing(owner->screen);
    if (!s || !s->loaded()) fail("screen " + owner->screen + " is not loaded");
    ui::Control* c = s->find(name, index);
    if (!c) fail("no element " + words.mid(1).join(' '));
    return {*s, *c};
  }
  // One event of the program on the control named after the command.
  void controlEvent(void (ui::Screen::*raise)(ui::Control&)) const {
    const auto target = control();
    program().event([&] { (target.first.*raise)(target.second); });
  }
  // One event of the program on the pointer at a point of the 640 x 480 picture, as the window reports it:
  // SCREEN X Y.
  void pointerEvent(void (ui::Screen::*raise)(double x, double y)) const {
    if (words.size() != 4) fail("usage: " + words[0] + " SCREEN X Y");
    ui::Screen& s = loadedScreen(1);
    const double x = pixel(2) * ui::kTwipsPerPixel, y = pixel(3) * ui::kTwipsPerPixel;
    program().event([&] { (s.*raise)(x, y); });
  }
  // One key event: SCREEN CODE.
  void keyEvent(const std::function<void(ui::Screen&, int16_t code)>& key) const {
    if (words.size() != 3) fail("usage: " + words[0] + " SCREEN CODE");
    ui::Screen& s = loadedScreen(1);
    const int16_t code = integer(2);
    program().event([&] { key(s, code); });
  }
  // seed N: the first number of the program's random stream.
  void seed() const {
    bool ok = false;
    const qulonglong n = words.size() == 2 ? words[1].toULongLong(&ok) : 0;
    if (!ok) fail("bad seed: " + trimmed);
    runner.random_->stream.seed(n);
  }
  // rng R...: the next numbers the program draws, each in [0, 1).
  void queueRandom() const {
    for (int i = 1; i < words.size(); ++i) {
      bool ok = false;
      const double r = words[i].toDouble(&ok);
      if (!ok || !(r >= 0.0 && r < 1.0)) fail("rng value outside [0, 1): " + words[i]);
      runner.random_->queued.push_back(r);
    }
  }
  void recordSounds() const {
    if (words.size() != 2 || words[1] != QLatin1String("sounds")) fail("usage: record sounds");
    runner.sounds_->recording = true;
  }
  void show() const {
    ui::Screen& s = screen(1);
    program().event([&] { s.Show(); });
  }
  void close() const {
    ui::Screen& s = loadedScreen(1);
    program().event([&] { s.Unload(); });
  }
  // mousemove CONTROL [INDEX] and mousemove SCREEN are the events the screen's code handles; mousemove SCREEN X Y
  // is the pointer as the window reports it.
  void mouseMove() const {
    if (words.size() == 4) {
      pointerEvent(&ui::Screen::pointerMoved);
    } else if (words.size() == 2 && isScreen(words[1])) {
      ui::Screen& s = loadedScreen(1);
      program().event([&] { s.MouseMove(); });
    } else {
      controlEvent(&ui::Screen::raiseMouseMove);
    }
  }
  // repeat MS: a key held that long, as the keyboard repeats it.
  void holdRepeat() const {
    if (words.size() != 2) fail("usage: repeat MS");
    bool ok = false;
    const qlonglong ms = words[1].toLongLong(&ok);
    if (!ok || ms < 0 || ms > 3600000) fail("bad repeat time: " + words[1]);
    runner.repeat_->hold(ms);
  }
  // timer TIMER [COUNT]: the timer fires COUNT times; it stops firing as soon as its screen closes or its code turns
  // it off.
  void timer() const {
    if (words.size() < 2 || words.size() > 3) fail("usage: timer TIMER [COUNT]");
    const auto owner = ownerOf(words[1]);
    if (!owner || owner->kind != ui::Kind::Timer) fail(words[1] + " is not a timer");
    long long count = 1;
    if (words.size() == 3) {
      bool ok = false;
      count = words[2].toLongLong(&ok);
      if (!ok || count < 1) fail("bad timer count: " + words[2]);
    }
    for (long long i = 0; i < count; ++i) {
      ui::Screen* s = program().existing(owner->screen);
      if (!s || !s->loaded()) break;
      auto* t = dynamic_cast<ui::Timer*>(s->find(words[1], std::nullopt));
      if (!t || !t->Enabled()) break;
      program().event([&] { s->raiseTimer(*t); });
    }
  }
  // keydown SCREEN CODE [SHIFT]: a key pressed, as the window reports it.
  void keyDown() const {
    if (words.size() != 3 && words.size() != 4) fail("usage: keydown SCREEN CODE [SHIFT]");
    ui::Screen& s = loadedScreen(1);
    const int16_t code = integer(2);
    const int16_t shift = words.size() == 4 ? integer(3) : int16_t(0);
    program().event([&] { s.keyPressed(code, shift); });
  }
  // closebutton SCREEN: the close button drawn in the corner in full screen.
  void closeButton() const {
    if (words.size() != 2) fail("usage: closebutton SCREEN");
    ui::Screen& s = loadedScreen(1);
    program().event([&] { s.closeButtonPressed(); });
  }
  // press SCREEN CAPTION: a finger on the button of that caption of the panel open over the screen, pressed and let
  // go (the panels drawn inside the window; the top-ten boxes stay scripted by answer and cancel).
  void press() const {
    if (words.size() < 3) fail("usage: press SCREEN CAPTION");
    ui::Screen& s = loadedScreen(1);
    const QString caption = words.mid(2).join(' ');
    const ui::Panel* p = s.panel();
    if (!p) fail("no panel is open on " + s.name());
    const int button = int(p->contents().buttons.indexOf(caption));
    if (button < 0) fail("the panel has no button " + caption + "; it has: " + p->contents().buttons.join(", "));
    const QPointF at = p->buttonRect(button).center();
    program().event([&] { s.pointerPressed(at.x(), at.y()); });
    if (s.loaded()) program().event([&] { s.pointerReleased(at.x(), at.y()); });
  }
  // answer TEXT: what the next input box is answered, spaces kept.
  void answer() const {
    const qsizetype at = text.indexOf(QStringLiteral("answer"));
    runner.boxes_->answers.push_back(text.size() > at + 6 ? text.mid(at + 7) : QString());
  }
  // file NAME, then the file's lines, then a line "end": the text file NAME, written into the folder that holds
  // "skor.dat" when the end line comes.
  void file() const {
    if (words.size() != 2) fail("usage: file NAME, then its lines, then end");
    const QString& name = words[1];
    if (name.contains('/') || name.contains('\\') || name == "." || name == "..") fail("bad file name: " + name);
    runner.block_ = Block{name, {}};
  }
  // use NAME: the lines of a preamble, run as if written here.
  void use(std::ostream& out) const {
    const QString name = words.mid(1).join(' ');
    QStringList known;
    for (const Preamble& p : kPreambles) {
      if (name == QLatin1String(p.name)) {
        for (const char* line : p.lines) runner.runLine(QString::fromLatin1(line), out);
        return;
      }
      known << QString::fromLatin1(p.name);
    }
    fail("unknown preamble \"" + name + "\"; known: " + known.join(", "));
  }
};

const QHash<QString, Runner::Command>& Runner::commands() {
  static const QHash<QString, Command> table{
      {"dump",
       {.run = [](const Line& l, std::ostream& out) { out << l.runner.dump().toStdString() << '\n'; },
        .afterEnd = true}},
      {"seed", {[](const Line& l, std::ostream&) { l.seed(); }}},
      {"rng", {[](const Line& l, std::ostream&) { l.queueRandom(); }}},
      {"start", {[](const Line& l, std::ostream&) { l.program().start(); }}},
      {"record", {[](const Line& l, std::ostream&) { l.recordSounds(); }}},
      {"show", {[](const Line& l, std::ostream&) { l.show(); }}},
      {"close", {[](const Line& l, std::ostream&) { l.close(); }}},
      {"click",
       {.run = [](const Line& l, std::ostream&) { l.controlEvent(&ui::Screen::raiseClick); }, .repeats = true}},
      {"mousemove", {.run = [](const Line& l, std::ostream&) { l.mouseMove(); }, .repeats = true}},
      {"mousedown",
       {.run = [](const Line& l, std::ostream&) { l.pointerEvent(&ui::Screen::pointerPressed); }, .repeats = true}},
      {"mouseup",
       {.run = [](const Line& l, std::ostream&) { l.pointerEvent(&ui::Screen::pointerReleased); }, .repeats = true}},
      {"repeat", {[](const Line& l, std::ostream&) { l.holdRepeat(); }}},
      {"done", {.run = [](const Line& l, std::ostream&) { l.controlEvent(&ui::Screen::raiseDone); }, .repeats = true}},
      {"timer", {.run = [](const Line& l, std::ostream&) { l.timer(); }, .repeats = true}},
      {"keydown", {.run = [](const Line& l, std::ostream&) { l.keyDown(); }, .repeats = true}},
      {"keyup",
       {.run = [](const Line& l,
                  std::ostream&) { l.keyEvent([](ui::Screen& s, int16_t code) { s.keyReleased(code, 0); }); },
        .repeats = true}},
      {"keypress",
       {.run = [](const Line& l, std::ostream&) { l.keyEvent([](ui::Screen& s, int16_t code) { s.keyTyped(code); }); },
        .repeats = true}},
      {"closebutton", {[](const Line& l, std::ostream&) { l.closeButton(); }}},
      {"press", {[](const Line& l, std::ostream&) { l.press(); }}},
      {"answer", {[](const Line& l, std::ostream&) { l.answer(); }}},
      {"cancel",
       {.run = [](const Line& l, std::ostream&) { l.runner.boxes_->answers.push_back(std::nullopt); },
        .repeats = true}},
      {"file", {[](const Line& l, std::ostream&) { l.file(); }}},
      {"use", {[](const Line& l, std::ostream& out) { l.use(out); }}},
  };
  return table;
}

void Runner::execute(const QString& rawLine, std::ostream& out) {
  QString text = rawLine;
  if (text.endsWith('\r')) text.chop(1);
  if (!block_) {
    runLine(text, out);
  } else if (text.trimmed() == QLatin1String("end")) {
    endBlock();
  } else {
    block_->lines << text;
  }
}

void Runner::runLine(const QString& text, std::ostream& out) {
  Line line{*this, text, text.trimmed(), {}};
  if (line.trimmed.isEmpty() || line.trimmed.startsWith('#')) return;
  line.words = line.trimmed.split(' ', Qt::SkipEmptyParts);
  const auto command = commands().find(line.words[0]);
  const bool known = command != commands().end();
  int times = 1;
  if (known && command->repeats && line.words.size() > 1 && line.words.last().startsWith('x')) {
    bool ok = false;
    times = line.words.last().mid(1).toInt(&ok);
    if (!ok || times < 1) fail("bad repeat count: " + line.words.last());
    line.words.removeLast();
  }
  for (int i = 0; i < times; ++i) {
    if (program_->ended() && (!known || !command->afterEnd)) fail("the program has ended: " + line.trimmed);
    if (!known) fail("unknown command: " + line.words[0]);
    try {
      command->run(line, out);
    } catch (const ScriptedBoxes::Unanswered&) {
      throw Stop{3, QStringLiteral("an input box opened with no answer queued")};
    }
  }
}

void Runner::endBlock() {
  const Block block = *std::exchange(block_, std::nullopt);
  QFile f(QDir(fileFolder_).filePath(block.file));
  const QByteArray bytes = textFile(block.lines);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
    fail("cannot write " + f.fileName() + ": " + f.errorString());
}

void Runner::finish() {
  if (block_) fail("the script ends inside file " + block_->file + ": no end line");
}

QByteArray Runner::textFile(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) bytes += scores::encodeWindows1254(line) + "\r\n";
  return bytes;
}

namespace {

QJsonArray tableJson(const scores::SkorTablosu& t) {
  QJsonArray table;
  for (int r = scores::kIlkSira; r <= scores::kSonSira; ++r) {
    QJsonObject row;
    row["name"] = t.ad[r];
    row["score"] = t.skor[r] ? QJsonValue(*t.skor[r]) : QJsonValue();
    table.append(row);
  }
  return table;
}

QJsonArray boxesJson(const std::vector<ScriptedBoxes::Box>& shown) {
  QJsonArray boxes;
  for (const ScriptedBoxes::Box& b : shown) {
    QJsonObject o{{"kind", b.kind}, {"title", b.title}};
    if (b.kind == "message") {
      o["text"] = b.text;
    } else {
      o["prompt"] = b.text;
      o["answer"] = b.answer ? QJsonValue(*b.answer) : QJsonValue();
    }
    boxes.append(o);
  }
  return boxes;
}

// A loaded screen: its variables (with its open panel, if any), its width, its controls and its front layer.
QJsonObject screenJson(const ui::Screen& s) {
  QJsonObject o;
  QJsonObject vars;
  std::vector<std::pair<QString, QString>> v;
  s.describeVariables(v);
  for (const auto& [name, json] : v) vars[name] = QJsonDocument::fromJson(('[' + json + ']').toUtf8()).array().at(0);
  if (const ui::Panel* p = s.panel()) {
    QJsonObject panel{{"title", p->contents().title},
                      {"lines", QJsonArray::fromStringList(p->contents().lines)},
                      {"buttons", QJsonArray::fromStringList(p->contents().buttons)},
                      {"modal", p->modal()},
                      {"focus", p->focus()}};
    vars["panel"] = panel;
  }
  o["vars"] = vars;
  o["width"] = number(s.Width());
  QJsonArray controls;
  for (const ui::Control* c : s.controls()) controls.append(describe(*c));
  o["controls"] = controls;
  QJsonArray front;
  for (const ui::Control* c : s.windowedLayer()) front.append(c->displayName());
  o["front"] = front;
  return o;
}

}  // namespace

QByteArray Runner::dump() {
  QJsonObject d;
  QJsonArray loaded;
  for (ui::Screen* s : program_->loadedScreens()) loaded.append(s->name());
  d["loaded"] = loaded;
  d["Skor"] = screens_.mdlMain.Skor;
  d["SkorTablosu"] = tableJson(screens_.mdlMain.SkorTablosu);
  d["boxes"] = boxesJson(boxes_->shown);
  boxes_->shown.clear();
  QJsonArray audio;
  for (const AudioWord& a : audio_) audio.append(QJsonObject{{"control", a.control}, {"op", a.op}, {"value", a.value}});
  audio_.clear();
  d["audio"] = audio;
  QJsonObject screens;
  for (ui::Screen* s : program_->loadedScreens()) screens[s->name()] = screenJson(*s);
  d["screens"] = screens;
  d["ended"] = program_->ended();
  return QJsonDocument(d).toJson(QJsonDocument::Compact);
}

}  // namespace app
