// xwatch: times a program's first window on an X display, and closes windows like a window manager would.
//
//   xwatch TITLE -- PROGRAM [ARGS...]
//       Starts PROGRAM and prints, in seconds from just before its exec:
//         mapped T    the top-level window named TITLE is mapped (MapNotify on the root window)
//         painted T   the window's pixels first equal what they hold once they have stayed unchanged for a whole
//                     second (read back with XGetImage about every millisecond)
//       then "pid N" and "window 0x..."; the program keeps running.
//   xwatch --close WINDOW      asks the window to close (WM_DELETE_WINDOW), as its close box would
//   xwatch --find TITLE [MS]   prints the id of the mapped top-level window named TITLE, waiting for it up to MS
//                              milliseconds (default 20000)
//   xwatch --repeat            prints the server's keyboard auto-repeat: "delay MS interval MS"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

std::string titleOf(Display* d, Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success && data) {
    title.assign(reinterpret_cast<char*>(data), n);
    XFree(data);
    return title;
  }
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

Window findMapped(Display* d, const std::string& title) {
  Window root = DefaultRootWindow(d), parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, root, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && titleOf(d, children[i]) == title)
        found = children[i];
    }
    if (children) XFree(children);
  }
  return found;
}

uint64_t hashOf(XImage* img) {
  uint64_t h = 1469598103934665603ull;
  const size_t bytes = size_t(img->bytes_per_line) * size_t(img->height);
  for (size_t i = 0; i < bytes; ++i) h = (h ^ uint8_t(img->data[i])) * 1099511628211ull;
  return h;
}

int closeWindow(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
  return 0;
}

int printRepeat(Display* d) {
  unsigned int delay = 0, interval = 0;
  if (!XkbGetAutoRepeatRate(d, XkbUseCoreKbd, &delay, &interval)) return 1;
  std::printf("delay %u interval %u\n", delay, interval);
  return 0;
}

int printMapped(Display* d, const std::string& title, int ms) {
  for (int i = 0; i < ms; ++i) {
    if (Window w = findMapped(d, title)) {
      std::printf("0x%lx\n", w);
      return 0;
    }
    usleep(1000);
  }
  return 1;
}

pid_t startProgram(char** argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The program's output must not hold the watcher's standard output open once the watcher is done.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execvp(argv[0], argv);
    _exit(127);
  }
  return pid;
}

// The first top-level window named `title` to be mapped, and when, in seconds from `t0`.
Window waitMapped(Display* d, const std::string& title, double t0, double& mapped) {
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapNotify && titleOf(d, e.xmap.window) == title) {
      mapped = now() - t0;
      return e.xmap.window;
    }
  }
}

struct Sample {
  double t;
  uint64_t h;
};

// The first of the samples that equal the last.
size_t stableSince(const std::vector<Sample>& samples) {
  size_t first = samples.size() - 1;
  while (first > 0 && samples[first - 1].h == samples.back().h) --first;
  return first;
}

// When, in seconds from `t0`, the window's pixels first equalled what they hold once unchanged for a whole second
// (for at most 15 s).
double paintedAt(Display* d, Window win, double t0) {
  XWindowAttributes a;
  XGetWindowAttributes(d, win, &a);
  std::vector<Sample> samples;
  const double start = now();
  while (now() - start < 15.0) {
    XImage* img = XGetImage(d, win, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    const double t = now() - t0;
    if (img) {
      samples.push_back({t, hashOf(img)});
      XDestroyImage(img);
    }
    // Stable for a second: the last change is the complete picture.
    if (!samples.empty() && samples.back().t - samples[stableSince(samples)].t >= 1.0) break;
    usleep(1000);
  }
  return samples[stableSince(samples)].t;
}

// xwatch TITLE -- PROGRAM [ARGS...]
int watch(Display* d, const std::string& title, char** program) {
  Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);
  const double t0 = now();
  const pid_t pid = startProgram(program);
  double mapped = 0;
  const Window win = waitMapped(d, title, t0, mapped);
  const double painted = paintedAt(d, win, t0);
  std::printf("mapped %.4f\npainted %.4f\npid %d\nwindow 0x%lx\n", mapped, painted, int(pid), win);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "xwatch: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(ignoreErrors);
  if (argc == 3 && std::strcmp(argv[1], "--close") == 0)
    return closeWindow(d, Window(std::strtoul(argv[2], nullptr, 0)));
  if (argc == 2 && std::strcmp(argv[1], "--repeat") == 0) return printRepeat(d);
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--find") == 0)
    return printMapped(d, argv[2], argc == 4 ? std::atoi(argv[3]) : 20000);
  if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
    std::fprintf(
        stderr,
        "usage: xwatch TITLE -- PROGRAM [ARGS...] | xwatch --close WINDOW | xwatch --find TITLE | xwatch --repeat\n");
    return 2;
  }
  return watch(d, argv[1], argv + 3);
}
