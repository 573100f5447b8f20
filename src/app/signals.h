#pragma once

class QApplication;

namespace app {

// SIGTERM and SIGINT end the program cleanly, with exit code 0.
//
// The signal only writes a byte into a pipe; the event loop reads it (QSocketNotifier) and then, on the
// user-interface thread: closes the open modal boxes (the top-ten boxes run a nested event loop inside a timer
// event, which must be left before the main loop can end) and asks every event loop to exit with 0. The main
// loop then returns from exec() and main() unwinds normally.
//
// One case cannot unwind: the name box of the top-ten entry comes back until it gets a name, so a box that opens
// again while the program is ending would loop for ever. Then the process ends at once with exit code 0. Nothing
// is lost by that: "skor.dat" is only ever replaced whole by a rename, and no write is in progress while a box is
// open.
//
// Call once, after the application object exists and before its exec().
void installTerminationHandling(QApplication& app);

// A box of the program that waits in an event loop of its own was left without an answer. While the program is
// ending that is the case above: the process ends at once with exit code 0. Otherwise nothing.
void boxLeftUnanswered();

}  // namespace app
