#include "app/runner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <istream>
#include <ostream>
#include <string>
#include <utility>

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
  for (const QString& s : ui::screenNames())
    if (auto found = search(s, ui::screenDefinition(s).controls)) return found;
  return std::nullopt;
}

bool isScreen(const QString& name) {
  const auto& names = ui::screenNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

QJsonValue number(float v) { return QJsonValue(double(v)); }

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

class Runner::ScriptRandom : public ui::Random {
 public:
  void Randomize() override {}  // the script's stream stands in for the clock
  double Rnd() override {
    if (!queued.empty()) {
      const double r = queued.front();
      queued.pop_front();
      return r;
    }
    return stream.next();
  }
  ui::SplitMix64 stream{0};
  std::deque<double> queued;
};

class Runner::ScriptDialogs : public ui::Dialogs {
 public:
  explicit ScriptDialogs(std::vector<Box>& boxes) : boxes_(boxes) {}
  void message(const QString& title, const QString& text) override {
    boxes_.push_back({"message", title, text, std::nullopt});
  }
  std::optional<QString> input(const QString& title, const QString& prompt) override {
    if (atInput) std::exchange(atInput, nullptr)();
    if (answers.empty()) throw Stop{3, QStringLiteral("an input box opened with no answer queued")};
    std::optional<QString> a = answers.front();
    answers.pop_front();
    boxes_.push_back({"input", title, prompt, a});
    return a;
  }
  std::deque<std::optional<QString>> answers;
  std::function<void()> atInput;

 private:
  std::vector<Box>& boxes_;
};

// The keyboard's auto-repeat on the script's clock: `repeat MS` lets a held press be held that much longer.
class Runner::ScriptRepeat : public ui::KeyRepeat {
 public:
  void start(std::function<void()> repeat) override {
    action_ = std::move(repeat);
    held_ = 0;
  }
  void stop() override { action_ = nullptr; }
  void hold(int64_t ms) {
    const int64_t before = rate_.repeatsAfter(held_);
    held_ += ms;
    for (int64_t n = rate_.repeatsAfter(held_) - before; n > 0 && action_; --n) {
      auto action = action_;  // a repeat may stop the repeating
      action();
    }
  }

 private:
  ui::RepeatRate rate_;  // the common desktop pace: 500 ms, then 30 a second
  std::function<void()> action_;
  int64_t held_ = 0;
};

Runner::Runner(const QString& folder, const QString& scoreFolder,
               std::optional<std::chrono::milliseconds> scoreLockWait)
    : random_(std::make_unique<ScriptRandom>()),
      dialogs_(std::make_unique<ScriptDialogs>(boxes_)),
      repeat_(std::make_unique<ScriptRepeat>()) {
  ui::Program::Services services;
  services.folder = folder;
  services.scoreFolder = scoreFolder;
  services.random = random_.get();
  services.dialogs = dialogs_.get();
  services.keyRepeat = repeat_.get();
  services.recordAudio = true;
  services.scoreLockWait = scoreLockWait;
  program_ = std::make_unique<ui::Program>(services, screens::makeScreen);
}

Runner::~Runner() = default;

void Runner::atNextInput(std::function<void()> action) { dialogs_->atInput = std::move(action); }

int Runner::run(std::istream& in, std::ostream& out, std::ostream& err) {
  std::string raw;
  try {
    while (std::getline(in, raw)) {
      execute(QString::fromUtf8(raw), out);
      out.flush();
    }
  } catch (const Stop& stop) {
    err << stop.message.toStdString() << '\n';
    return stop.code;
  } catch (const ui::RuntimeError& e) {
    err << "run-time error: " << e.what() << '\n';
    return 4;
  }
  return 0;
}

ui::Control& Runner::target(const QStringList& words, ui::Screen** screen) {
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
  ui::Screen* s = program_->existing(owner->screen);
  if (!s || !s->loaded()) fail("screen " + owner->screen + " is not loaded");
  ui::Control* c = s->find(name, index);
  if (!c) fail("no element " + words.mid(1).join(' '));
  *screen = s;
  return *c;
}

void Runner::execute(const QString& rawLine, std::ostream& out) {
  QString line = rawLine;
  if (line.endsWith('\r')) line.chop(1);
  const QString trimmed = line.trimmed();
  if (trimmed.isEmpty() || trimmed.startsWith('#')) return;
  const QStringList words = trimmed.split(' ', Qt::SkipEmptyParts);
  const QString& cmd = words[0];
  if (cmd == "dump") {
    out << dump().toStdString() << '\n';
    return;
  }
  if (program_->ended()) fail("the program has ended: " + trimmed);

  auto screenArg = [&](int at) -> ui::Screen& {
    if (words.size() <= at || !isScreen(words[at])) fail("unknown screen in: " + trimmed);
    return program_->screen(words[at]);
  };
  auto loadedScreen = [&](int at) -> ui::Screen& {
    ui::Screen& s = screenArg(at);
    if (!s.loaded()) fail("screen " + s.name() + " is not loaded");
    return s;
  };
  auto pixel = [&](int at) -> double {
    bool ok = false;
    const double v = words.size() > at ? words[at].toDouble(&ok) : 0;
    if (!ok || !std::isfinite(v) || v < -100000 || v > 100000) fail("bad position in: " + trimmed);
    return v;
  };
  auto integer = [&](int at) -> int16_t {
    bool ok = false;
    const int v = words.size() > at ? words[at].toInt(&ok) : 0;
    if (!ok || v < -32768 || v > 65535) fail("bad number in: " + trimmed);
    return int16_t(v);
  };

  if (cmd == "seed") {
    bool ok = false;
    const qulonglong n = words.size() == 2 ? words[1].toULongLong(&ok) : 0;
    if (!ok) fail("bad seed: " + trimmed);
    random_->stream.seed(n);
  } else if (cmd == "rng") {
    for (int i = 1; i < words.size(); ++i) {
      bool ok = false;
      const double r = words[i].toDouble(&ok);
      if (!ok || !(r >= 0.0 && r < 1.0)) fail("rng value outside [0, 1): " + words[i]);
      random_->queued.push_back(r);
    }
  } else if (cmd == "start") {
    program_->start();
  } else if (cmd == "show") {
    ui::Screen& s = screenArg(1);
    program_->event([&] { s.Show(); });
  } else if (cmd == "close") {
    ui::Screen& s = loadedScreen(1);
    program_->event([&] { s.Unload(); });
  } else if (cmd == "click") {
    ui::Screen* s = nullptr;
    ui::Control& c = target(words, &s);
    program_->event([&] { s->raiseClick(c); });
  } else if ((cmd == "mousemove" || cmd == "mousedown" || cmd == "mouseup") && words.size() == 4) {
    // The pointer at a point of the 640 x 480 picture, as the window reports it.
    ui::Screen& s = loadedScreen(1);
    const double x = pixel(2) * ui::kTwipsPerPixel, y = pixel(3) * ui::kTwipsPerPixel;
    program_->event([&] {
      if (cmd == "mousemove")
        s.pointerMoved(x, y);
      else if (cmd == "mousedown")
        s.pointerPressed(x, y);
      else
        s.pointerReleased(x, y);
    });
  } else if (cmd == "repeat") {
    if (words.size() != 2) fail("usage: repeat MS");
    bool ok = false;
    const qlonglong ms = words[1].toLongLong(&ok);
    if (!ok || ms < 0 || ms > 3600000) fail("bad repeat time: " + words[1]);
    repeat_->hold(ms);
  } else if (cmd == "mousemove") {
    if (words.size() == 2 && isScreen(words[1])) {
      ui::Screen& s = loadedScreen(1);
      program_->event([&] { s.MouseMove(); });
    } else {
      ui::Screen* s = nullptr;
      ui::Control& c = target(words, &s);
      program_->event([&] { s->raiseMouseMove(c); });
    }
  } else if (cmd == "done") {
    ui::Screen* s = nullptr;
    ui::Control& c = target(words, &s);
    program_->event([&] { s->raiseDone(c); });
  } else if (cmd == "timer") {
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
      ui::Screen* s = program_->existing(owner->screen);
      if (!s || !s->loaded()) break;
      auto* t = static_cast<ui::Timer*>(s->find(words[1], std::nullopt));
      if (!t || !t->Enabled()) break;
      program_->event([&] { s->raiseTimer(*t); });
    }
  } else if (cmd == "keydown" || cmd == "keyup" || cmd == "keypress") {
    if (words.size() != 3 && !(cmd == "keydown" && words.size() == 4)) fail("usage: " + cmd + " SCREEN CODE");
    ui::Screen& s = loadedScreen(1);
    int16_t code = integer(2);
    const int16_t shift = words.size() == 4 ? integer(3) : int16_t(0);
    program_->event([&] {
      if (cmd == "keydown")
        s.keyPressed(code, shift);
      else if (cmd == "keyup")
        s.KeyUp(code, 0);
      else
        s.KeyPress(code);
    });
  } else if (cmd == "answer") {
    const int at = line.indexOf(QStringLiteral("answer"));
    const QString text = line.size() > at + 6 ? line.mid(at + 7) : QString();
    dialogs_->answers.push_back(text);
  } else if (cmd == "cancel") {
    dialogs_->answers.push_back(std::nullopt);
  } else {
    fail("unknown command: " + cmd);
  }
}

QByteArray Runner::dump() {
  QJsonObject d;
  QJsonArray loaded;
  for (ui::Screen* s : program_->loadedScreens()) loaded.append(s->name());
  d["loaded"] = loaded;
  d["Skor"] = program_->Skor;
  QJsonArray table;
  for (int r = 1; r <= 10; ++r) {
    QJsonObject row;
    row["name"] = program_->SkorTablosu.ad[r];
    row["score"] = program_->SkorTablosu.skor[r] ? QJsonValue(*program_->SkorTablosu.skor[r]) : QJsonValue();
    table.append(row);
  }
  d["SkorTablosu"] = table;
  QJsonArray boxes;
  for (const Box& b : boxes_) {
    QJsonObject o{{"kind", b.kind}, {"title", b.title}};
    if (b.kind == "message") {
      o["text"] = b.text;
    } else {
      o["prompt"] = b.text;
      o["answer"] = b.answer ? QJsonValue(*b.answer) : QJsonValue();
    }
    boxes.append(o);
  }
  boxes_.clear();
  d["boxes"] = boxes;
  QJsonArray audio;
  for (const auto& a : program_->audioLog)
    audio.append(QJsonObject{{"control", a.control}, {"op", a.op}, {"value", a.value}});
  program_->audioLog.clear();
  d["audio"] = audio;
  QJsonObject screens;
  for (ui::Screen* s : program_->loadedScreens()) {
    QJsonObject o;
    QJsonObject vars;
    std::vector<std::pair<QString, QString>> v;
    s->describeVariables(v);
    for (const auto& [name, json] : v) vars[name] = QJsonDocument::fromJson(('[' + json + ']').toUtf8()).array().at(0);
    o["vars"] = vars;
    o["width"] = number(s->Width());
    QJsonArray controls;
    for (const ui::Control* c : s->controls()) controls.append(describe(*c));
    o["controls"] = controls;
    QJsonArray front;
    for (const ui::Control* c : s->windowedLayer()) front.append(c->displayName());
    o["front"] = front;
    screens[s->name()] = o;
  }
  d["screens"] = screens;
  d["ended"] = program_->ended();
  return QJsonDocument(d).toJson(QJsonDocument::Compact);
}

}  // namespace app
