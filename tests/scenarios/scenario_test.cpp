// Runs every scenario script below this folder through the scenario runner, in process.
//
// A script is runner commands plus checks of the state the runner would dump at that point:
//   expect PATH = JSON       e.g.  expect screens.frmOyun.vars.kacanSayisi = 4
//                                  expect screens.frmOyun.controls[imgCop 3].visible = false
//                                  expect Skor = -5
//                            PATH must name something in the dump: `= null` is a value that is null
//   expect-absent PATH       the last step of PATH names nothing in what the steps before it name (a control
//                            not loaded, a box that did not open); those steps must name something
//   expect-exit CODE         the script must end the run with this exit code (last line)
//   folder-file NAME HEX     a file put into the program's folder at this point, byte by byte (damaged files;
//                            a text file is given with the runner's own `file NAME` … `end`)
//   expect-file NAME HEX     the bytes a file of the folder must hold at this point
//   expect-file NAME         the same for a text file, given as lines up to a line "end" (as `file` writes them:
//                            Windows-1254, CR LF after every line)
//   expect-start PATH = JSON the dumped text at PATH begins with the given text (for texts that name the folder)
//   folder-file-at-input NAME HEX   the file is put into the folder when the next input box opens, before it is
//                            answered: another copy of the game saving while the player types a name; without
//                            HEX, the text file of the lines up to "end"
//   folder-lock NAME         the test holds this lock file of the folder to the end of the run: another copy of
//                            the game that hangs in the middle of a save
// Saves wait a short time for another copy's lock, so that a script with a held lock runs quickly.
// "boxes" and "audio" in a check see what happened since the commands before the previous check.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <utility>

#include "app/runner.h"
#include "support/test_program.h"

namespace {

// What a check's path names in the dump: the value (undefined when the path names nothing) and what the path
// before its last step names.
struct Lookup {
  QJsonValue value = QJsonValue::Undefined;
  QJsonValue parent = QJsonValue::Undefined;
};

Lookup resolve(const QJsonValue& root, const QString& path) {
  QJsonValue v = root;
  QJsonValue parent = QJsonValue::Undefined;
  QString rest = path;
  while (!rest.isEmpty()) {
    QString seg;
    const qsizetype dot = rest.indexOf('.');
    const qsizetype bracket = rest.indexOf('[');
    if (bracket >= 0 && (dot < 0 || bracket < dot)) {
      const qsizetype close = rest.indexOf(']', bracket);
      const QString key = rest.left(bracket);
      const QString sel = rest.mid(bracket + 1, close - bracket - 1);
      rest = rest.mid(close + 1);
      if (rest.startsWith('.')) rest.remove(0, 1);
      if (!key.isEmpty()) {
        parent = v;
        v = v.toObject().value(key);
      }
      parent = v;
      bool isNumber = false;
      const int n = sel.toInt(&isNumber);
      if (isNumber) {
        v = v.toArray().at(n);
        continue;
      }
      // A control by "NAME" or "NAME INDEX".
      const QStringList parts = sel.split(' ');
      QJsonValue found = QJsonValue::Undefined;
      for (const QJsonValue& c : v.toArray()) {
        const QJsonObject o = c.toObject();
        if (o.value("name").toString() != parts[0]) continue;
        if (parts.size() > 1 && o.value("index").toInt(-99999) != parts[1].toInt()) continue;
        found = c;
        break;
      }
      v = found;
      continue;
    }
    seg = dot < 0 ? rest : rest.left(dot);
    rest = dot < 0 ? QString() : rest.mid(dot + 1);
    parent = v;
    v = v.toObject().value(seg);
  }
  return {v, parent};
}

// One script's run: the runner in a fresh folder, the script's lines, and what its checks and fixtures keep
// between lines.
class ScriptRun {
 public:
  explicit ScriptRun(QStringList lines) : lines_(std::move(lines)) {}

  bool atEnd() const { return lineNo_ >= lines_.size(); }
  // The next line as written, and its number (from 1).
  const QString& nextLine() { return lines_[lineNo_++]; }
  int lineNo() const { return lineNo_; }

  // A line of the script: a line of a block the runner is reading, a check, a fixture, or a runner command.
  void runLine(const QString& raw) {
    const QString line = raw.trimmed();
    if (runner_.readingBlock()) {
      step([&] { runner_.execute(raw, out_); });
      return;
    }
    // "folder-file " is not a prefix of "folder-file-at-input ", nor "expect " of "expect-file ".
    static const std::pair<const char*, void (ScriptRun::*)(const QString&)> kWords[] = {
        {"folder-file ", &ScriptRun::folderFile},     {"folder-file-at-input ", &ScriptRun::folderFileAtInput},
        {"folder-lock ", &ScriptRun::folderLock},     {"expect-file ", &ScriptRun::expectFile},
        {"expect-exit ", &ScriptRun::expectExit},     {"expect-start ", &ScriptRun::expectStart},
        {"expect-absent ", &ScriptRun::expectAbsent}, {"expect ", &ScriptRun::expectValue},
    };
    for (const auto& [word, check] : kWords) {
      if (line.startsWith(QLatin1String(word))) {
        (this->*check)(line);
        return;
      }
    }
    step([&] { runner_.execute(raw, out_); });
  }

  // The end of the script: the run ends with the exit code the script expects.
  void finish() {
    step([&] { runner_.finish(); });
    EXPECT_EQ(exitCode_, expectedExit_) << message_.toStdString();
  }

 private:
  // A step of the runner: a line, or the end of the script; once the run has stopped, none.
  void step(const std::function<void()>& what) {
    if (exitCode_ != 0) return;
    snapshot_.reset();
    try {
      what();
    } catch (const app::Runner::Stop& stop) {
      exitCode_ = stop.code;
      message_ = stop.message;
    } catch (const ui::RuntimeError& e) {
      exitCode_ = 4;
      message_ = e.what();
    }
  }

  // One dump serves every check up to the next command: a dump empties the runner's box and audio records.
  const QJsonObject& dumped() {
    if (!snapshot_) snapshot_ = QJsonDocument::fromJson(runner_.dump()).object();
    return *snapshot_;
  }

  // The bytes a check or fixture gives: its HEX word, or without one the text file of the lines up to "end".
  std::optional<QByteArray> bytesOf(const QStringList& words) {
    if (words.size() > 2) return QByteArray::fromHex(words[2].toLatin1());
    QStringList text;
    while (lineNo_ < lines_.size()) {
      QString raw = lines_[lineNo_++];
      if (raw.endsWith('\r')) raw.chop(1);
      if (raw.trimmed() == QLatin1String("end")) return app::Runner::textFile(text);
      text << raw;
    }
    ADD_FAILURE() << words[1].toStdString() << ": the script ends before the file's end line";
    return std::nullopt;
  }

  void folderFile(const QString& line) {
    const QStringList w = line.split(' ', Qt::SkipEmptyParts);
    QFile file(folder_.filePath(w[1]));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromHex(w.value(2).toLatin1()));
  }

  void folderFileAtInput(const QString& line) {
    const QStringList w = line.split(' ', Qt::SkipEmptyParts);
    const auto bytes = bytesOf(w);
    ASSERT_TRUE(bytes);
    runner_.atNextInput([path = folder_.filePath(w[1]), bytes = *bytes] {
      QFile file(path);
      if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    });
  }

  void folderLock(const QString& line) {
    heldLock_.emplace(folder_.filePath(line.mid(12).trimmed()));
    ASSERT_TRUE(heldLock_->tryLock(0));
  }

  void expectFile(const QString& line) {
    const QStringList w = line.split(' ', Qt::SkipEmptyParts);
    QFile file(folder_.filePath(w[1]));
    const auto bytes = bytesOf(w);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing " << w[1].toStdString();
    EXPECT_EQ(file.readAll().toHex().toStdString(), bytes->toHex().toStdString());
  }

  void expectExit(const QString& line) { expectedExit_ = line.mid(12).toInt(); }

  void expectStart(const QString& line) {
    const qsizetype eq = line.indexOf(" = ");
    ASSERT_GT(eq, 0);
    const QString path = line.mid(13, eq - 13).trimmed();
    const QString want = QJsonDocument::fromJson("[" + line.mid(eq + 3).toUtf8() + "]").array().at(0).toString();
    ASSERT_FALSE(want.isEmpty()) << "bad JSON text in check";
    const QString got = resolve(dumped(), path).value.toString();
    EXPECT_TRUE(got.startsWith(want)) << path.toStdString() << ": " << got.toStdString();
  }

  void expectAbsent(const QString& line) {
    const QString path = line.mid(14).trimmed();
    const Lookup found = resolve(dumped(), path);
    EXPECT_TRUE(found.parent.isObject() || found.parent.isArray())
        << path.toStdString() << ": the path before its last step names nothing";
    EXPECT_TRUE(found.value.isUndefined()) << path.toStdString() << " is there";
  }

  void expectValue(const QString& line) {
    const qsizetype eq = line.indexOf(" = ");
    ASSERT_GT(eq, 0);
    const QString path = line.mid(7, eq - 7).trimmed();
    const QByteArray want = line.mid(eq + 3).toUtf8();
    const QJsonValue got = resolve(dumped(), path).value;
    const QJsonValue expected = QJsonDocument::fromJson("[" + want + "]").array().at(0);
    ASSERT_FALSE(expected.isUndefined()) << "bad JSON in check";
    EXPECT_FALSE(got.isUndefined()) << path.toStdString() << " names nothing (expect-absent says \"not there\")";
    if (expected.isDouble() && got.isDouble()) {
      EXPECT_EQ(expected.toDouble(), got.toDouble()) << path.toStdString();
    } else {
      EXPECT_EQ(QJsonDocument(QJsonArray{expected}).toJson(QJsonDocument::Compact).toStdString(),
                QJsonDocument(QJsonArray{got}).toJson(QJsonDocument::Compact).toStdString())
          << path.toStdString();
    }
  }

  const QStringList lines_;
  int lineNo_ = 0;
  QTemporaryDir folder_;
  app::Runner runner_{folder_.path(), {}, std::chrono::milliseconds(100)};
  std::optional<QLockFile> heldLock_;
  std::ostringstream out_;
  int expectedExit_ = 0;
  int exitCode_ = 0;
  QString message_;
  std::optional<QJsonObject> snapshot_;
};

class Scenario : public testing::TestWithParam<std::string> {};

TEST_P(Scenario, Runs) {
  const QString file = QString::fromStdString(GetParam());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  ScriptRun script(QString::fromUtf8(f.readAll()).split('\n'));
  while (!script.atEnd()) {
    const QString& raw = script.nextLine();
    SCOPED_TRACE(QStringLiteral("%1:%2: %3").arg(file).arg(script.lineNo()).arg(raw.trimmed()).toStdString());
    script.runLine(raw);
    // A failed assertion ends the script where it stands.
    if (HasFatalFailure()) return;
  }
  script.finish();
}

// The scripts in the subfolders: those of runner/ (`ofRunner`), which test the runner's own language, or all the
// others, which test the game through it.
std::vector<std::string> scripts(bool ofRunner) {
  QStringList all;
  const QDir top(QStringLiteral(SCENARIO_DIR));
  QDirIterator it(top.path(), {"*.txt"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString folder = top.relativeFilePath(QFileInfo(path).path());
    if (folder != QLatin1String(".") && (folder == QLatin1String("runner")) == ofRunner) all << path;
  }
  all.sort();
  std::vector<std::string> out;
  for (const QString& s : all) out.push_back(s.toStdString());
  return out;
}

std::string testName(const testing::TestParamInfo<std::string>& info) {
  QString name = QDir(QStringLiteral(SCENARIO_DIR)).relativeFilePath(QString::fromStdString(info.param));
  name.chop(4);
  for (QChar& c : name)
    if (!c.isLetterOrNumber()) c = '_';
  return name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scripts, Scenario, testing::ValuesIn(scripts(false)), testName);
INSTANTIATE_TEST_SUITE_P(Runner, Scenario, testing::ValuesIn(scripts(true)), testName);

}  // namespace

TARVELO_GUI_MAIN(QGuiApplication, testing::InitGoogleTest(&argc, argv); return RUN_ALL_TESTS())
