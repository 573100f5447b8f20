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
    const int dot = rest.indexOf('.');
    const int bracket = rest.indexOf('[');
    if (bracket >= 0 && (dot < 0 || bracket < dot)) {
      const int close = rest.indexOf(']', bracket);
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

class Scenario : public testing::TestWithParam<std::string> {};

TEST_P(Scenario, Runs) {
  const QString file = QString::fromStdString(GetParam());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  QTemporaryDir folder;
  app::Runner runner(folder.path(), {}, std::chrono::milliseconds(100));
  std::optional<QLockFile> heldLock;
  std::ostringstream out;
  int expectedExit = 0;
  int exitCode = 0;
  QString message;
  int lineNo = 0;
  // One dump serves every check up to the next command: a dump empties the runner's box and audio records.
  std::optional<QJsonObject> snapshot;
  // A step of the runner: a line, or the end of the script; once the run has stopped, none.
  auto run = [&](const std::function<void()>& step) {
    if (exitCode != 0) return;
    snapshot.reset();
    try {
      step();
    } catch (const app::Runner::Stop& stop) {
      exitCode = stop.code;
      message = stop.message;
    } catch (const ui::RuntimeError& e) {
      exitCode = 4;
      message = e.what();
    }
  };
  // The bytes a check or fixture gives: its HEX word, or without one the text file of the lines up to "end".
  auto bytesOf = [&](const QStringList& words) -> std::optional<QByteArray> {
    if (words.size() > 2) return QByteArray::fromHex(words[2].toLatin1());
    QStringList text;
    while (lineNo < lines.size()) {
      QString raw = lines[lineNo++];
      if (raw.endsWith('\r')) raw.chop(1);
      if (raw.trimmed() == QLatin1String("end")) return app::Runner::textFile(text);
      text << raw;
    }
    ADD_FAILURE() << words[1].toStdString() << ": the script ends before the file's end line";
    return std::nullopt;
  };
  while (lineNo < lines.size()) {
    const QString& raw = lines[lineNo++];
    const QString line = raw.trimmed();
    SCOPED_TRACE(QStringLiteral("%1:%2: %3").arg(file).arg(lineNo).arg(line).toStdString());
    if (runner.readingBlock()) {
      run([&] { runner.execute(raw, out); });
      continue;
    }
    if (line.startsWith("folder-file ")) {
      const QStringList w = line.split(' ', Qt::SkipEmptyParts);
      QFile file(folder.filePath(w[1]));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(QByteArray::fromHex(w.value(2).toLatin1()));
      continue;
    }
    if (line.startsWith("folder-file-at-input ")) {
      const QStringList w = line.split(' ', Qt::SkipEmptyParts);
      const auto bytes = bytesOf(w);
      ASSERT_TRUE(bytes);
      runner.atNextInput([path = folder.filePath(w[1]), bytes = *bytes] {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
      });
      continue;
    }
    if (line.startsWith("folder-lock ")) {
      heldLock.emplace(folder.filePath(line.mid(12).trimmed()));
      ASSERT_TRUE(heldLock->tryLock(0));
      continue;
    }
    if (line.startsWith("expect-file ")) {
      const QStringList w = line.split(' ', Qt::SkipEmptyParts);
      QFile file(folder.filePath(w[1]));
      const auto bytes = bytesOf(w);
      ASSERT_TRUE(bytes);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing " << w[1].toStdString();
      EXPECT_EQ(file.readAll().toHex().toStdString(), bytes->toHex().toStdString());
      continue;
    }
    if (line.startsWith("expect-exit ")) {
      expectedExit = line.mid(12).toInt();
      continue;
    }
    if (line.startsWith("expect-start ")) {
      const int eq = line.indexOf(" = ");
      ASSERT_GT(eq, 0);
      const QString path = line.mid(13, eq - 13).trimmed();
      const QString want = QJsonDocument::fromJson("[" + line.mid(eq + 3).toUtf8() + "]").array().at(0).toString();
      ASSERT_FALSE(want.isEmpty()) << "bad JSON text in check";
      if (!snapshot) snapshot = QJsonDocument::fromJson(runner.dump()).object();
      const QString got = resolve(*snapshot, path).value.toString();
      EXPECT_TRUE(got.startsWith(want)) << path.toStdString() << ": " << got.toStdString();
      continue;
    }
    if (line.startsWith("expect-absent ")) {
      const QString path = line.mid(14).trimmed();
      if (!snapshot) snapshot = QJsonDocument::fromJson(runner.dump()).object();
      const Lookup found = resolve(*snapshot, path);
      EXPECT_TRUE(found.parent.isObject() || found.parent.isArray())
          << path.toStdString() << ": the path before its last step names nothing";
      EXPECT_TRUE(found.value.isUndefined()) << path.toStdString() << " is there";
      continue;
    }
    if (line.startsWith("expect ")) {
      const int eq = line.indexOf(" = ");
      ASSERT_GT(eq, 0);
      const QString path = line.mid(7, eq - 7).trimmed();
      const QByteArray want = line.mid(eq + 3).toUtf8();
      if (!snapshot) snapshot = QJsonDocument::fromJson(runner.dump()).object();
      const QJsonValue dumped = *snapshot;
      const QJsonValue got = resolve(dumped, path).value;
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
      continue;
    }
    run([&] { runner.execute(raw, out); });
  }
  run([&] { runner.finish(); });
  EXPECT_EQ(exitCode, expectedExit) << message.toStdString();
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
