#!/usr/bin/env python3
"""A hostile movie in place of the story's "dc.swf", on a real X server: the story screen opens, F11 turns it to
full screen and back, its close button closes it and the menu's (once its question is answered) ends the program,
each answered while the movie plays; then, once more, F11 at once as the story opens (while its first frame is
drawn) and SIGTERM right after, which ends the program. The times of the answers are printed (the targets are 0.5 s
for F11, 1 s for closing and for ending on SIGTERM).

    hostile_movie_test.py --program PATH/tarvelo --movies DIR --make-movies PATH/swf_hostile_movies [--kind NAME]
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xdisplay import Display  # noqa: E402

MENU = "Tarvelo - Ana Ekran"
STORY = "Tarvelo - Hikaye"
ANSWERED = 10.0  # seconds: far past the targets, only so that a program that never answers fails
failures = []


def check(name, cond, detail=""):
    print(("ok   " if cond else "FAIL ") + name + (f": {detail}" if detail and not cond else ""))
    if not cond:
        failures.append(name)


def until(cond, timeout=ANSWERED):
    """Seconds until `cond()` held, or None when it did not within `timeout`."""
    start = time.monotonic()
    while time.monotonic() - start < timeout:
        if cond():
            return time.monotonic() - start
        time.sleep(0.01)
    return None


def fmt(t):
    return "no answer" if t is None else f"{t:.2f} s"


def launch(display, folder):
    # What the program writes on its error output is kept, to be shown if it ends before it should.
    err = tempfile.TemporaryFile()
    proc = subprocess.Popen([os.path.join(folder, "tarvelo")], env=display.env, stdout=subprocess.DEVNULL, stderr=err)
    proc.err = err
    return proc


def said(proc):
    """The last lines the program wrote on its error output."""
    proc.err.seek(0)
    return proc.err.read().decode(errors="replace").strip().splitlines()[-12:]


def shown(display):
    """The titles of the windows shown, for telling why one did not show."""
    ids = display.xdotool("search", "--onlyvisible", "--name", ".").stdout.split()
    return [display.xdotool("getwindowname", i).stdout.strip() for i in ids]


def open_story(display, kind, proc):
    """The story window and the seconds from the click to its showing, or None."""
    menu = display.find(MENU)
    why = ""
    if menu is None:  # a program that ended, or one whose window has another title
        state = "running" if proc.poll() is None else f"ended with {proc.returncode}"
        why = f"the program {state}, windows shown: {shown(display)}, it said: {said(proc)}"
    check(f"{kind}: the menu opens", menu is not None, why)
    if menu is None:
        return None, None
    x, y, _, _ = display.geometry(menu)
    display.xdotool("mousemove", "--sync", str(x + 220), str(y + 123 + 18))
    start = time.monotonic()
    display.xdotool("click", "1")
    story = display.find(STORY, ANSWERED)
    opened = time.monotonic() - start
    check(f"{kind}: the story screen opens", story is not None)
    return story, opened


def story_screen(a, display, folder, kind):
    proc = launch(display, folder)
    try:
        story, opened = open_story(display, kind, proc)
        if story is None:
            return
        display.xdotool("windowfocus", "--sync", story)
        # The movie is shown (each hostile movie is one still frame): the screen settles once it is drawn.
        check(f"{kind}: the story screen settles", display.settle(timeout=ANSWERED))
        display.xdotool("key", "F11")
        full = until(lambda: display.geometry(story)[2:] == (1920, 1080))
        check(f"{kind}: F11 is answered", full is not None)
        display.xdotool("key", "F11")
        back = until(lambda: display.geometry(story)[2:] == (640, 480))
        check(f"{kind}: F11 again is answered", back is not None)
        # The close box is drawn in full screen (a window has its frame's): once more full screen, and closed.
        display.xdotool("key", "F11")
        until(lambda: display.geometry(story)[2:] == (1920, 1080))
        display.xdotool("mousemove", "--sync", str(1920 - 32), str(32))
        display.xdotool("click", "1")
        closed = until(lambda: display.find(STORY, 0) is None)
        check(f"{kind}: the close button closes the story", closed is not None)
        print(f"     {kind}: opens {fmt(opened)}, F11 {fmt(full)}, F11 back {fmt(back)}, close {fmt(closed)}")
        menu = display.find(MENU, ANSWERED)
        if menu:
            display.xdotool("windowfocus", "--sync", menu)
            if display.geometry(menu)[2:] != (1920, 1080):  # full screen holds for every screen once chosen
                display.xdotool("key", "F11")
                until(lambda: display.geometry(menu)[2:] == (1920, 1080))
            display.xdotool("mousemove", "--sync", str(1920 - 32), str(32))
            display.xdotool("click", "1")
            # In full screen the menu asks "Tarvelo kapatılsın mı?" first: Tab reaches "Evet", Enter answers.
            display.xdotool("key", "--delay", "50", "Tab", "Return")
        try:
            check(f"{kind}: the program ends", proc.wait(timeout=ANSWERED) == 0)
        except subprocess.TimeoutExpired:
            check(f"{kind}: the program ends", False)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def terminated(display, folder, kind):
    """F11 as soon as the story shows, and SIGTERM once it is answered: the program ends by itself."""
    proc = launch(display, folder)
    try:
        story, _ = open_story(display, kind, proc)
        if story is None:
            return
        display.xdotool("windowfocus", "--sync", story)
        display.xdotool("key", "F11")
        full = until(lambda: display.geometry(story)[2:] == (1920, 1080))
        check(f"{kind}: F11 is answered as the story opens", full is not None)
        start = time.monotonic()
        proc.send_signal(signal.SIGTERM)
        try:
            code = proc.wait(timeout=ANSWERED)
            ended = time.monotonic() - start
        except subprocess.TimeoutExpired:
            code, ended = None, None
        check(f"{kind}: the program ends on SIGTERM", code == 0, f"exit code {code}")
        print(f"     {kind}: F11 at once {fmt(full)}, SIGTERM {fmt(ended)}")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--movies", required=True)
    ap.add_argument("--make-movies", required=True)
    ap.add_argument("--kind", action="append")
    a = ap.parse_args()
    kinds = a.kind or ["zigzag-100k", "filtered-100x3"]
    folder = tempfile.mkdtemp(prefix="tarvelo-hostile-")
    display = Display("1920x1080")
    try:
        for name in os.listdir(a.movies):
            if name.endswith(".swf"):
                shutil.copy2(os.path.join(a.movies, name), folder)
        shutil.copy2(a.program, os.path.join(folder, "tarvelo"))
        with open(os.path.join(folder, "skor.dat"), "wb") as f:
            f.write(b"".join(b'"Test",32767\r\n' for _ in range(10)))
        made = os.path.join(folder, "hostile")
        subprocess.run([a.make_movies, made], check=True, capture_output=True)
        for kind in kinds:
            shutil.copy2(os.path.join(made, kind + ".swf"), os.path.join(folder, "dc.swf"))
            story_screen(a, display, folder, kind)
            terminated(display, folder, kind)
    finally:
        display.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
    print("FAILED: " + ", ".join(failures) if failures else "all passed")
    sys.exit(1 if failures else 0)
