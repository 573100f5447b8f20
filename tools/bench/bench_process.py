"""The processes run-bench.py measures: their CPU time and memory as /proc tells them, how they are stopped, and
their windows on the display (found, closed and clicked through xwatch and xdotool)."""

import os
import signal
import subprocess
import time

MENU = "Tarvelo - Ana Ekran"


def cpu_ns(pid):
    """CPU time of every live thread of the process, in nanoseconds."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
            except (OSError, ValueError):
                pass
    except OSError:
        pass
    return total


def cpu_percent(pid, seconds, during=None):
    c0, t0 = cpu_ns(pid), time.monotonic()
    if during:
        during(seconds)
    else:
        time.sleep(seconds)
    c1, t1 = cpu_ns(pid), time.monotonic()
    return 100.0 * (c1 - c0) / ((t1 - t0) * 1e9)


def status_kb(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


def stop(pid):
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    for _ in range(500):
        if not alive(pid):
            return
        time.sleep(0.01)
    os.kill(pid, signal.SIGKILL)


class Tools:
    def __init__(self, build_dir, folder):
        self.xwatch = os.path.join(build_dir, "xwatch")
        self.folder = folder

    def launch(self, program, title, *args):
        # Only the watcher's own output is read: the program keeps running (and writing) after the watcher ends.
        out = subprocess.run([self.xwatch, title, "--", os.path.join(self.folder, program), *args], check=True,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        values = dict(line.split(" ", 1) for line in out.strip().splitlines())
        return float(values["mapped"]), float(values["painted"]), int(values["pid"]), values["window"]

    def find(self, title, ms=20000):
        out = subprocess.run([self.xwatch, "--find", title, str(ms)], capture_output=True, text=True)
        if out.returncode != 0:
            raise RuntimeError(f"no window {title!r}")
        return out.stdout.strip()

    def close(self, window, then=MENU):
        """Closes a screen with its close box and returns the window of the screen shown instead."""
        for _ in range(10):
            subprocess.run([self.xwatch, "--close", window], check=True)
            try:
                return self.find(then, 2000)
            except RuntimeError:
                pass  # the close came while the screen was busy: ask again
        return self.find(then)

    def click(self, window, px, py):
        """Clicks the point (px, py) of a screen's 640 x 480 picture, wherever and at whatever scale it is shown."""
        geo = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True).stdout
        x, y = (int(v) for v in geo.split("Position:")[1].split("(")[0].strip().split(","))
        w, h = (int(v) for v in geo.split("Geometry:")[1].split()[0].split("x"))
        scale = min(w / 640, h / 480)  # full screen: the picture scaled to fit, centred
        bx = x + (w - 640 * scale) / 2 + px * scale
        by = y + (h - 480 * scale) / 2 + py * scale
        subprocess.run(["xdotool", "mousemove", "--sync", str(round(bx)), str(round(by))], check=True)
        time.sleep(0.05)
        subprocess.run(["xdotool", "click", "1"], check=True)
        subprocess.run(["xdotool", "mousemove", "--sync", "5", "5"], check=True)

    def click_menu(self, window, button):
        # The menu's buttons: left 120 px, tops 123 + 48 (i - 1) px, 200 x 36 px.
        self.click(window, 220, 123 + 48 * (button - 1) + 18)
