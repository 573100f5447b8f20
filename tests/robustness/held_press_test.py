#!/usr/bin/env python3
"""A held mouse press, or a held left arrow key, walks the child on a real X server, in full screen on 1920x1080:
the child leaves its place towards the press (to the left) while the button or key is down and stops when it comes
up. The key is held as a child holds it: the X server repeats it.

    held_press_test.py --program PATH/tarvelo --movies DIR [--window] [--key]

Starts its own Xvfb (no window manager) and the real program from a scratch folder. The picture's place and scale
are worked out from the window's geometry, so the same test runs in a window (--window). Where the child stands is
read from screenshots (ImageMagick's import): the columns of the path where most pixels changed.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xdisplay import Display  # noqa: E402

MENU = "Tarvelo - Ana Ekran"
GAME = "Tarvelo - Oyun"
CHILD_TOP, CHILD_SIZE, CHILD_LEFT = 336, 89, 280  # the child on the 640x480 picture, in its pixels
STEP = 100 / 15  # one step of the child (100 twips), in pixels of the picture
failures = []


def check(name, cond, detail=""):
    print(("ok   " if cond else "FAIL ") + name + (f": {detail}" if detail and not cond else ""))
    if not cond:
        failures.append(name)


def window(display, title, timeout=20.0):
    """The geometry (x, y, width, height) of the visible window whose title begins with `title`, once it has its
    size."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        wid = display.find(title, 0, prefix=True)
        g = display.geometry(wid) if wid else None
        if g and g[2] >= 640:
            return g
        time.sleep(0.1)
    return None


class Picture:
    """Where the 640x480 picture lies in a window: scaled uniformly to fit and centred."""

    def __init__(self, geometry):
        x, y, w, h = geometry
        self.scale = min(w / 640, h / 480)
        self.x = x + (w - 640 * self.scale) / 2
        self.y = y + (h - 480 * self.scale) / 2

    def at(self, px, py):
        return str(round(self.x + px * self.scale)), str(round(self.y + py * self.scale))


def parse_ppm(data):
    """(width, RGB bytes) of a binary PPM: "P6", width, height, 255, each after white space, then the pixels."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    return int(fields[1]), data[pos + 1:]


def screenshot(display, folder, name):
    """The screen as it is now, as (width, RGB bytes)."""
    path = os.path.join(folder, name + ".ppm")
    display.run("import", "-window", "root", "-depth", "8", path)
    with open(path, "rb") as f:
        return parse_ppm(f.read())


def drawn(shot, picture):
    """Whether the game's picture is drawn along the child's path: a window not painted yet is one plain colour."""
    width, pixels = shot
    y = round(picture.y + (CHILD_TOP + CHILD_SIZE // 2) * picture.scale)
    row = {pixels[(y * width + round(picture.x + col * picture.scale)) * 3:][:3] for col in range(0, 640, 8)}
    return len(row) > 1


def still_child(display, folder, name, picture):
    """A screenshot once the game is drawn and the child stands still: two shots in a row in which no stretch of the
    path as wide as the child differs (a falling piece is far shorter than the child, the standing movie moves a
    little)."""
    path = os.path.join(folder, name + ".ppm")

    def same(a, b):
        earlier, later = parse_ppm(a), parse_ppm(b)
        return drawn(later, picture) and not runs(child_columns(earlier, later, picture))

    settled = display.settle(path, timeout=30.0, same=same)
    check(f"the child stands still for the {name} shot", settled)
    with open(path, "rb") as f:
        return parse_ppm(f.read())


def child_columns(a, b, picture):
    """The picture columns (its pixels) of the path in which most of the child's rows differ between two shots."""
    width, pa = a
    _, pb = b
    rows = [round(picture.y + (CHILD_TOP + i) * picture.scale) for i in range(0, CHILD_SIZE, 3)]
    changed = []
    for col in range(640):
        x = round(picture.x + (col + 0.5) * picture.scale)
        differ = 0
        for y in rows:
            i = (y * width + x) * 3
            if sum(abs(pa[i + k] - pb[i + k]) for k in range(3)) > 60:
                differ += 1
        if differ * 3 >= len(rows) * 2:  # a falling piece is far shorter than the child
            changed.append(col)
    return changed


def runs(columns, longest=10):
    """Runs of neighbouring columns (gaps of a few allowed) at least `longest` wide, as (first, last)."""
    out, start, last = [], None, None
    for c in columns:
        if start is not None and c - last <= 4:
            last = c
            continue
        if start is not None and last - start + 1 >= longest:
            out.append((start, last))
        start = last = c
    if start is not None and last - start + 1 >= longest:
        out.append((start, last))
    return out


def centre(found):
    """The middle column of the one run found, or None."""
    return (found[0][0] + found[0][1]) / 2 if len(found) == 1 else None


def missing_tool():
    """The first tool these tests need that is not installed, or None."""
    return next((tool for tool in ("Xvfb", "xdotool", "import") if not shutil.which(tool)), None)


class GameRun:
    """The real program on a private 1920x1080 display, started from a scratch folder with the child's movies (in full
    screen unless `window`); stopped and cleaned up on leaving."""

    def __init__(self, program, movies, prefix, window=False, scores=None):
        self.folder = tempfile.mkdtemp(prefix=prefix)
        if scores is not None:  # the contents of "skor.dat"; none: no file, an empty table
            with open(os.path.join(self.folder, "skor.dat"), "wb") as f:
                f.write(scores)
        self.display = Display("1920x1080")
        self.window = window
        exe = os.path.join(self.folder, "tarvelo")
        shutil.copy2(program, exe)
        for movie in glob.glob(os.path.join(movies, "kc_*.swf")):
            shutil.copy2(movie, self.folder)
        log = open(os.path.join(self.folder, "program.log"), "wb")
        self.program = subprocess.Popen([exe] if window else [exe, "--fullscreen"], env=self.display.env,
                                        cwd=self.folder, stdout=log, stderr=log)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.program.poll() is None:
            self.program.terminate()
            self.program.wait(timeout=30)
        self.display.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def open_game(self):
        """The game opened from the menu's "Oyuna Başla": where its picture lies, or None when a screen did not
        open."""
        menu = window(self.display, MENU)
        check("the menu opens", menu is not None)
        if menu is None:
            return None
        if not self.window:
            check("full screen: the menu covers the screen", menu == (0, 0, 1920, 1080), str(menu))
        self.display.xdotool("mousemove", "--sync", *Picture(menu).at(220, 285), "click", "1")
        game = window(self.display, GAME)
        check("the game screen opens from its button", game is not None)
        return Picture(game) if game else None


def outcome(test):
    """The test's exit code, after a line that tells how it went."""
    if failures:
        print(f"{len(failures)} failed: " + ", ".join(failures))
        return 1
    print(f"{test}: all checks passed")
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--movies", required=True)
    ap.add_argument("--window", action="store_true", help="play in a window instead of full screen")
    ap.add_argument("--key", action="store_true", help="hold the left arrow key instead of the mouse button")
    args = ap.parse_args()
    if missing_tool():
        print(f"SKIP: {missing_tool()} is not installed")
        return 77
    with GameRun(args.program, args.movies, "tarvelo-hold-", args.window) as run:
        picture = run.open_game()
        if picture is None:
            return 1
        display, folder = run.display, run.folder
        standing = still_child(display, folder, "standing", picture)

        # Hold the button well left of the child, or the left arrow, for a second and a half; the child walks to
        # the left. The server repeats a held key after its delay (660 ms on Xvfb), 25 times a second.
        if args.key:
            display.xdotool("keydown", "Left")
            time.sleep(1.5)
            display.xdotool("keyup", "Left")
        else:
            display.xdotool("mousemove", "--sync", *picture.at(40, 400), "mousedown", "1")
            time.sleep(1.5)
            display.xdotool("mouseup", "1")
        released = still_child(display, folder, "released", picture)
        later = still_child(display, folder, "later", picture)

        # The child's figure against the path, where it stood and where it stands now.
        moved = runs(child_columns(standing, released, picture))
        print("changed along the path at the release:", moved)
        home = (CHILD_LEFT, CHILD_LEFT + CHILD_SIZE - 1)
        check("the child left its place", any(home[0] <= a and b <= home[1] for a, b in moved), str(moved))
        there = [r for r in moved if r[1] < home[0]]
        check("the child walked left, towards the press", bool(there), str(moved))
        # Held on, the child would walk on to the field's edge (its left at 0) and stop there: the release stopped it
        # before. The changed stretch lies as far into the child's figure there as at its place.
        inside = [a - CHILD_LEFT for a, b in moved if home[0] <= a and b <= home[1]]
        left = there[0][0] - inside[0] if there and inside else 0
        check("the release stopped the child short of the field's edge", left >= STEP, f"{moved}: left {left}")
        after = [r for r in runs(child_columns(standing, later, picture)) if r[1] < home[0]]
        # The standing movie itself moves a little, less than a step.
        stayed = centre(there) is not None and centre(after) is not None and abs(centre(there) - centre(after)) < 4
        check("after the release the child stays where it is", stayed, f"{there} then {after}")
        check("the program is still running", run.program.poll() is None)
    return outcome("held arrow key" if args.key else "held press")


if __name__ == "__main__":
    sys.exit(main())
