#include "app/process.h"

#include <QByteArray>
#include <QtGlobal>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace app {

namespace {

void setUnlessSet(const char* name, const char* value) {
  if (qEnvironmentVariableIsEmpty(name)) qputenv(name, value);
}

}  // namespace

void prepareProcess(Display display, bool fullScreen) {
  if (display == Display::None) {
    // The screens run without a display server: Qt draws them in memory.
    setUnlessSet("QT_QPA_PLATFORM", "offscreen");
    return;
  }
#ifdef __GLIBC__
  // Qt's pooled threads (scaling pictures, drawing movie frames) would each get a malloc arena of their own, and an
  // arena keeps what its thread freed: one arena for every thread keeps the program to the memory it uses.
  mallopt(M_ARENA_MAX, 1);
#endif
  // The narration plays through Qt Multimedia's GStreamer backend, whose playback elements and MP3 decoder the
  // package depends on; Qt 6.5 and later would pick their FFmpeg backend, and Qt 6.4's crashes with no sound device.
  setUnlessSet("QT_MEDIA_BACKEND", "gstreamer");
  // On X11 the windows' pictures go to the display server over the connection rather than through shared memory: a
  // shared image makes every picture wait for a round trip to the server before it may draw over what the server may
  // not have read yet, and the game's pieces move into the area of the last picture every time. Their changed
  // rectangles, a few kilobytes a picture, cost less to send than that wait. In full screen they are five times as
  // large or more (a 1080-line screen shows the picture at 2.25 times its size), and copying them twice more into
  // the connection costs more than the wait: a program that starts in full screen keeps the shared image (whose
  // choice Qt makes once, when it opens the display).
  if (!fullScreen && !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

}  // namespace app
