#!/usr/bin/env python3
"""Full screen on a real X server: the options, the window covering a 1920x1080 screen with the picture scaled and
centred and sharp, F11 and back, clicks at scaled points, and the close button.

    fullscreen_test.py --program PATH/tarvelo --movies DIR

Starts its own Xvfb (no window manager) and the real program from a scratch folder with a full top-ten table, so
that no box opens. Screenshots are taken with ImageMagick's import; sharpness is the mean difference between a
picture and a slightly blurred copy of itself, compared with the window's own picture blown up to the same size.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xdisplay import Display  # noqa: E402

MENU = "Tarvelo - Ana Ekran"
SCORES = "Tarvelo - En İyi Skorlar"
failures = []


def check(name, cond, detail=""):
    print(("ok   " if cond else "FAIL ") + name + (f": {detail}" if detail and not cond else ""))
    if not cond:
        failures.append(name)


def wait_geometry(display, window, wanted, timeout=5.0):
    end = time.monotonic() + timeout
    g = None
    while time.monotonic() < end:
        g = display.geometry(window)
        if g == wanted:
            break
        time.sleep(0.05)
    return g


def drawn_and_still(earlier, later):
    """Two equal shots of a screen with something drawn on it: before a slow program's first picture the screen is
    one plain black, which is still too, but not yet what is to be looked at."""
    return earlier == later and later.count(later[-1]) < len(later) - 64  # not one byte after the header


def shot(display, path, crop=None):
    """The screen once it has settled (two equal shots in a row, something drawn), cropped to `crop`."""
    check("the screen settles before " + os.path.basename(path), display.settle(path, same=drawn_and_still))
    if crop:
        subprocess.run(["convert", path, "-crop", crop, "+repage", path], check=True)


def value(*args):
    return float(subprocess.run(["convert", *args, "-format", "%[fx:mean]", "info:"], capture_output=True,
                                text=True, check=True).stdout)


def sharpness(path):
    """Mean difference between the picture and itself blurred by one pixel: blown-up pixels have little of it."""
    return value(path, "-colorspace", "gray", "(", "+clone", "-blur", "0x1", ")", "-compose", "difference",
                 "-composite")


def pixel(path, x, y):
    out = subprocess.run(["convert", path, "-format", f"%[pixel:p{{{x},{y}}}]", "info:"], capture_output=True,
                         text=True, check=True).stdout
    return out.strip()


def click(display, x, y):
    display.xdotool("mousemove", "--sync", str(x), str(y))
    time.sleep(0.1)
    display.xdotool("click", "1")


def button_centre(sim, index):
    """The middle of the menu's imgButton `index` in pixels of the picture, as the loaded menu has it."""
    out = subprocess.run([sim, "--folder", tempfile.gettempdir()], input="start\ndump\n", capture_output=True,
                         text=True, check=True, timeout=60).stdout
    controls = json.loads(out.splitlines()[-1])["screens"]["frmMain"]["controls"]
    b = next(c for c in controls if c["name"] == "imgButton" and c["index"] == index)
    return (b["left"] + b["width"] / 2) / 15, (b["top"] + b["height"] / 2) / 15


def options(program):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("QT_QPA_PLATFORM", None)  # help needs no display at all
    help_ = subprocess.run([program, "--help"], env=env, capture_output=True, text=True, timeout=30)
    check("--help: exit code 0", help_.returncode == 0, str(help_.returncode) + help_.stderr[-500:])
    check("--help lists every option", all(o in help_.stdout for o in
                                            ("--fullscreen", "--no-captions", "--no-sounds", "--help")), help_.stdout)
    env["QT_QPA_PLATFORM"] = "offscreen"
    for wrong in ("--fulscreen", "-x", "extra", "--no-sound"):
        r = subprocess.run([program, wrong], env=env, capture_output=True, text=True, timeout=30)
        check(f"{wrong}: exit code 2", r.returncode == 2, str(r.returncode))
        check(f"{wrong}: says what is wrong", wrong.lstrip("-") in r.stderr and "--help" in r.stderr, r.stderr)
    # Read before the display is opened: without one, a wrong option still gets our answer and 2 (not Qt's
    # "could not connect to display"); Qt's own options are passed over.
    env.pop("QT_QPA_PLATFORM", None)
    for args in (["--fulscreen"], ["-platform", "xcb", "extra"], ["--fullscreen=1"]):
        r = subprocess.run([program, *args], env=env, capture_output=True, text=True, timeout=30)
        name = " ".join(args)
        check(f"{name} without a display: exit code 2", r.returncode == 2, str(r.returncode) + r.stderr[-300:])
        check(f"{name} without a display: our words", r.stderr.startswith("tarvelo: ") and "--help" in r.stderr,
              r.stderr)
    r = subprocess.run([program, "--fullscreen=1"], env=env, capture_output=True, text=True, timeout=30)
    check("--fullscreen=1 answered in Turkish", "seçeneği değer almaz" in r.stderr, r.stderr)


def start_program(program, movies, folder, display):
    """The program copied into `folder` with the movies and a full top-ten table, started full screen."""
    for name in os.listdir(movies):
        if name.endswith(".swf"):
            shutil.copy2(os.path.join(movies, name), folder)
    exe = os.path.join(folder, "tarvelo")
    shutil.copy2(program, exe)
    with open(os.path.join(folder, "skor.dat"), "wb") as f:
        f.write(b"".join(b'"Test",32767\r\n' for _ in range(10)))
    return subprocess.Popen([exe, "--fullscreen"], env=display.env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)


def full_screen_picture(display, menu, folder):
    """The menu full screen: the bands, and the picture between them cut out into full.png (returned)."""
    check("full screen: the window covers the screen exactly",
          wait_geometry(display, menu, (0, 0, 1920, 1080)) == (0, 0, 1920, 1080))
    full = os.path.join(folder, "full.png")
    shot(display, full)
    band = "srgb(32,32,32)"
    check("the bands are one plain dark colour",
          all(pixel(full, x, y) == band for x, y in ((0, 0), (239, 540), (100, 1079), (1680, 540), (1919, 1079))),
          [pixel(full, x, y) for x, y in ((0, 0), (239, 540), (1680, 540))])
    check("the picture starts at x = 240", pixel(full, 240, 540) != band and pixel(full, 1679, 540) != band)
    subprocess.run(["convert", full, "-crop", "1440x1080+240+0", "+repage", full], check=True)
    return full


def window_picture(display, menu, folder, full):
    """F11 to a window: its picture, blown up, is the full screen one, only less sharp."""
    display.xdotool("windowfocus", "--sync", menu)
    display.xdotool("key", "F11")
    end = time.monotonic() + 5
    while time.monotonic() < end and display.geometry(menu)[2:] != (640, 480):
        time.sleep(0.05)
    x, y, w, h = display.geometry(menu)
    check("F11: back to a 640x480 window in the middle",
          (w, h) == (640, 480) and abs(x - 640) <= 1 and abs(y - 300) <= 1, str((x, y, w, h)))
    small = os.path.join(folder, "small.png")
    shot(display, small, f"640x480+{x}+{y}")
    blown = os.path.join(folder, "blown.png")
    subprocess.run(["convert", small, "-resize", "1440x1080!", blown], check=True)
    same = value(full, blown, "-compose", "difference", "-composite", "-colorspace", "gray")
    check("full screen shows the window's picture, scaled", same < 0.04, f"mean difference {same:.4f}")
    crisp, soft = sharpness(full), sharpness(blown)
    print(f"     sharpness: full screen {crisp:.5f}, the window blown up {soft:.5f}")
    check("full screen is sharper than the window blown up", crisp > 1.4 * soft, f"{crisp:.5f} vs {soft:.5f}")


def scores_by_click(display, menu, proc, sim):
    """F11 back to full screen; a click on the scaled scores button opens them, their close button closes them."""
    display.xdotool("key", "F11")
    check("F11 again: full screen", wait_geometry(display, menu, (0, 0, 1920, 1080)) == (0, 0, 1920, 1080))
    # The middle of the fifth menu button (the scores), where the menu lays it out, on the scaled picture.
    bx, by = button_centre(sim, 5)
    click(display, 240 + int(bx * 2.25), int(by * 2.25))
    scores = display.find(SCORES, 10)
    check("a click at the scaled button opens its screen", scores is not None)
    if scores:
        check("a screen opened in full screen opens full screen",
              wait_geometry(display, scores, (0, 0, 1920, 1080)) == (0, 0, 1920, 1080))
        display.settle()
        click(display, 1920 - 32, 32)
        end = time.monotonic() + 10
        while time.monotonic() < end and display.find(SCORES, 0.1):
            time.sleep(0.05)
        check("the close button closes the screen", display.find(SCORES, 0.1) is None)
        check("the program goes on with the menu", proc.poll() is None)


def close_from_menu(display, proc):
    display.settle()
    # On the menu the close button asks first ("Tarvelo kapatılsın mı?"): "Hayır" keeps the program, "Evet"
    # (108..308 x 237..289 px of the picture, which starts at x = 240 at scale 2.25) ends it.
    click(display, 1920 - 32, 32)
    time.sleep(0.5)
    yes = (round(240 + 208 * 2.25), round(263 * 2.25))
    no = (round(240 + 432 * 2.25), round(263 * 2.25))
    click(display, *no)
    time.sleep(0.5)
    check("the close button on the menu asks, and Hayır keeps the program", proc.poll() is None)
    click(display, 1920 - 32, 32)
    time.sleep(0.5)
    click(display, *yes)
    try:
        code = proc.wait(timeout=20)
        check("the close button on the menu ends the program with 0", code == 0, str(code))
    except subprocess.TimeoutExpired:
        check("the close button on the menu ends the program", False)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--movies", required=True)
    ap.add_argument("--sim", required=True)
    a = ap.parse_args()
    options(a.program)

    folder = tempfile.mkdtemp(prefix="tarvelo-full-")
    display = Display("1920x1080")
    proc = None
    try:
        proc = start_program(a.program, a.movies, folder, display)
        menu = display.find(MENU)
        check("the menu opens", menu is not None)
        if menu is None:
            return
        full = full_screen_picture(display, menu, folder)
        window_picture(display, menu, folder, full)
        scores_by_click(display, menu, proc, a.sim)
        close_from_menu(display, proc)
    finally:
        if os.environ.get("TARVELO_KEEP_SHOTS"):
            for name in ("full.png", "small.png", "blown.png"):
                if os.path.exists(os.path.join(folder, name)):
                    shutil.copy2(os.path.join(folder, name), os.environ["TARVELO_KEEP_SHOTS"])
        if proc and proc.poll() is None:
            proc.kill()
            proc.wait()
        display.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
    print("FAILED: " + ", ".join(failures) if failures else "all passed")
    sys.exit(1 if failures else 0)
