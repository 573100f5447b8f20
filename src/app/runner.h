#pragma once

#include <QHash>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

#include "screens/screens.h"
#include "ui/program.h"

namespace app {

class QueuedRandom;
class ScriptedBoxes;

// The scenario runner: drives the real screens and their code from a script, without a display. Timers fire only
// when the script says so, boxes are answered from a queue, audio players only record what they are told.
class Runner {
 public:
  // `folder` is the program's folder; "skor.dat" lives in `scoreFolder` (empty: the program's folder).
  // `scoreLockWait`: how long a save waits for another copy that holds the score folder's lock (empty: the
  // program's own wait).
  explicit Runner(const QString& folder, const QString& scoreFolder = {},
                  std::optional<std::chrono::milliseconds> scoreLockWait = {});
  ~Runner();

  // Where a run writes: `out` gets what the script asks to see (dumps), `err` why a run stopped early.
  struct Streams {
    std::ostream& out;
    std::ostream& err;
  };
  // Runs a whole script. Returns the exit code: 0 at the end of the script, 2 for a faulty script, 3 for an input
  // box with no queued answer, 4 for a run-time error of the program.
  int run(std::istream& in, Streams streams);
  // One line of a script; throws Stop to end the run.
  void execute(const QString& line, std::ostream& out);
  // The end of the script: throws Stop when it leaves a block of lines open.
  void finish();
  // Whether the lines now go into a block (a `file`) rather than being commands.
  bool readingBlock() const { return block_.has_value(); }
  // The bytes of a text file given as lines, as the program's own files hold text: Windows-1254, each line ended
  // by CR LF.
  static QByteArray textFile(const QStringList& lines);
  QByteArray dump();
  // Runs `action` once, when the next input box opens and before it takes its answer: what another copy of the
  // program does while the player types a name.
  void atNextInput(std::function<void()> action);
  ui::Program& program() { return *program_; }
  scores::MdlMain& mdlMain() { return screens_.mdlMain; }

  struct Stop {
    int code;
    QString message;
  };

 private:
  class ScriptRepeat;
  class RecordingAudio;
  class RecordingSounds;
  struct AudioWord {
    QString control, op, value;
  };
  // One command line of a script, split into words, with what its commands need to read their arguments.
  struct Line;
  struct Command {
    void (*run)(const Line&, std::ostream& out);
    bool afterEnd = false;  // may run once the program has ended
    bool repeats = false;   // takes a repeat count: the line's last word xN runs it N times
  };
  static const QHash<QString, Command>& commands();
  // The lines of a file being given in the script, up to its `end` line.
  struct Block {
    QString file;
    QStringList lines;
  };
  void runLine(const QString& line, std::ostream& out);
  void endBlock();

  std::unique_ptr<QueuedRandom> random_;
  std::unique_ptr<ScriptedBoxes> boxes_;
  std::unique_ptr<ScriptRepeat> repeat_;
  std::unique_ptr<RecordingSounds> sounds_;
  screens::Screens screens_;
  std::unique_ptr<ui::Program> program_;
  QString fileFolder_;  // where `file` puts its files: the folder that holds "skor.dat"
  std::optional<Block> block_;
  std::vector<AudioWord> audio_;
};

}  // namespace app
