"""A private X display for the tests and benchmarks that need the real program on a real X server.

    display = Display("1920x1080")
    subprocess.Popen([program], env=display.env)
    window = display.find("Tarvelo - Ana Ekran")
    display.xdotool("windowfocus", "--sync", window)
    ...
    display.close()

The Xvfb server picks a free display number itself and reports it (-displayfd), so that parallel runs never meet;
it listens on no TCP port, keeps running as clients come and go, and runs without a window manager.
"""

import os
import subprocess
import time


class Display:
    def __init__(self, size="1280x1024"):
        r, w = os.pipe()
        # -noreset: the server would otherwise start over each time its last client leaves (a program that ended,
        # an xdotool call), and a program connecting in that moment is turned away.
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", size + "x24", "-nolisten", "tcp",
                                      "-noreset"],
                                     pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                os.close(r)
                self.close()
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(r)
        self.name = ":" + number.decode().strip()
        # What a program started on this display needs: the display itself and Qt's own choice of platform.
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        # A program started on the display must find it answering: the server is asked once it has said its
        # number, and again for a moment if it does not answer yet.
        end = time.monotonic() + 10.0
        while subprocess.run(["xdpyinfo"], env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            if self.proc.poll() is not None or time.monotonic() > end:
                self.close()
                raise RuntimeError(f"Xvfb on {self.name} does not answer")
            time.sleep(0.05)

    def run(self, *args, **kw):
        """Runs a command on this display; its output comes back as text."""
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True, **kw)

    def xdotool(self, *args, check=False):
        return self.run("xdotool", *args, check=check)

    def find(self, title, timeout=20.0, prefix=False):
        """The last visible window whose title is `title` (or begins with it), or None after `timeout` seconds."""
        pattern = "^" + title + ("" if prefix else "$")
        end = time.monotonic() + timeout
        while True:
            found = self.xdotool("search", "--onlyvisible", "--name", pattern).stdout.split()
            if found or time.monotonic() >= end:
                return found[-1] if found else None
            time.sleep(0.05)

    def settle(self, path=None, timeout=10.0, same=None):
        """Takes screenshots of the whole screen until two in a row are equal: the screen has settled. The last is
        kept in `path` (any format ImageMagick writes) when one is given. True when it settled within `timeout`
        seconds, else False (the last shot is kept all the same). `same(earlier, later)`, given the two shots as
        binary PPM bytes, tells whether they are equal in what the caller looks at (by default: every pixel)."""
        raw = os.path.join(os.path.dirname(path) if path else "/tmp", f".settle-{os.getpid()}.ppm")
        last, settled = None, False
        end = time.monotonic() + timeout
        while True:
            self.run("import", "-window", "root", "-depth", "8", raw, check=True)
            with open(raw, "rb") as f:
                shot = f.read()  # PPM: the pixels and their size, nothing that changes from one shot to the next
            if last is not None and (same(last, shot) if same else shot == last):
                settled = True
                break
            last = shot
            if time.monotonic() >= end:
                break
            time.sleep(0.05)
        if path:
            subprocess.run(["convert", raw, path], check=True)
        os.remove(raw)
        return settled

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen."""
        shell = self.xdotool("getwindowgeometry", "--shell", window).stdout
        g = dict(line.split("=", 1) for line in shell.split() if "=" in line)
        return tuple(int(g.get(k, 0)) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait()
