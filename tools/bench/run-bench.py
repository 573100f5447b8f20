#!/usr/bin/env python3
"""Performance figures of the real program, on a private Xvfb display.

    tools/bench/run-bench.py [--build DIR] [--runs N] [--tick-seconds S] [--quick]

Builds (if needed) the game, tarvelo-bench and xwatch into DIR (default build-bench), copies the game with its
movies, clips, captions and sounds into a scratch program folder (with a full top-ten table, so that no box opens),
starts its own Xvfb (installing xvfb and xdotool with apt-get when missing) and measures, each figure over N runs
(min / median / max):

  start-up     exec -> main menu window mapped; exec -> its first complete paint (xwatch: the window's pixels
               first equal what they keep for a whole second afterwards)
  idle         CPU % of one core, main menu, 10 s
  rss          peak RSS (VmHWM) after opening every screen from the menu once and closing it again
  play         CPU % of one core over 20 s: the real game from its start while the child stands (pieces falling,
               no key) and while arrow keys walk it, and tarvelo-bench (the game with 21 slots, all in play) with
               the arrow keys
  movies       CPU % of one core, 10 s in each of the four movie states: the story while nobody speaks (dc.swf
               looping), the story while the grandfather talks ("Başla": dc_d_k.swf with dede1.mp3), the
               instructions while the girl is silent (kizS.swf), and while she talks (the sound button: kizK.swf
               with kiz.mp3); the clips play through the silent output when the display has no sound device
  ticks        movement ticks per second over 60 s (tarvelo-bench), alone and next to a busy process
  keys         how a child plays: the real game from its start with an arrow held (key-down, the server's
               auto-repeat, key-up; right for 5 s, then left for 5 s, twice: from the child's start to a limit, on at
               it, across to the other one and on at that), and with arrows pressed 16 times a second, alternating;
               TuxMath beside it, typed 16 times a second and with a digit held; the CPU time of one key press and
               release and of one repeated key-down through the real window (tarvelo-bench --key-cost), the system
               calls per key of a held arrow (strace -c, the same time standing subtracted) and how many of them
               touch the file system; tarvelo-bench's 21 slots with an arrow held in full screen, on this
               1280 x 1024 display and on a 1920 x 1080 one
  full screen  when the program knows --fullscreen: the story while nobody speaks and the game with 21 slots, in
               full screen on the same 1280 x 1024 display
  TuxMath      when tuxmath is installed: `tuxmath --windowed --nosound`, Play Alone, Play Arcade Game, Space
               Cadet (chosen with keys), CPU % of one core over 20 s while nobody types (comets falling) and over 20 s
               while answers are typed (a key every half second: two digits, then Enter), in every run beside our
               game; without tuxmath the comparison is skipped and the script says so

CPU time is read from /proc (schedstat of every thread, in nanoseconds). The figures go to standard output as a
Markdown table, followed by a second one of the CPU states alone (median, range, ratio to TuxMath's median) in the
form of the README's Performance section: each game state beside TuxMath in the same state (watching or played
with keys), the movie screens beside TuxMath watching.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from xdisplay import Display  # noqa: E402
from bench_report import ARROW_HELD, ARROWS16, TUX_HELD, TUX_TYPED16, TUX_TYPING, TUX_WATCHING  # noqa: E402
from bench_report import print_report  # noqa: E402
from bench_process import MENU, Tools, cpu_ns, cpu_percent, status_kb, stop  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
GAME = "Tarvelo - Oyun Ekranı"
TUXMATH = "Tux, of Math Command"
SCREENS = ["Tarvelo - Hikaye", "Tarvelo - Çöp Çeşitleri", "Tarvelo - Nasıl Oynanır", GAME,
           "Tarvelo - En İyi Skorlar", "Tarvelo - Biz Kimiz?"]


def tuxmath_path():
    return shutil.which("tuxmath") or next((p for p in ("/usr/games/tuxmath",) if os.access(p, os.X_OK)), None)


def knows_fullscreen(folder):
    # A program without options would take --help for nothing and start: it gets a few seconds.
    try:
        out = subprocess.run([os.path.join(folder, "tarvelo"), "--help"], capture_output=True, text=True, timeout=5,
                             env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    except subprocess.TimeoutExpired:
        return False
    return "--fullscreen" in out.stdout + out.stderr


def ensure_packages():
    missing = [p for p, exe in (("xvfb", "Xvfb"), ("xdotool", "xdotool")) if not shutil.which(exe)]
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq"] + missing, check=True,
                   env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def build(build_dir):
    if not os.path.exists(os.path.join(build_dir, "build.ninja")):
        subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                        "-DTARVELO_TESTS=OFF", "-DTARVELO_BENCH=ON"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j2", "--target", "tarvelo", "tarvelo-bench", "tarvelo-qtaudio",
                    "xwatch", "tarvelo_movies", "tarvelo_narration", "tarvelo_sounds"], check=True,
                   stdout=subprocess.DEVNULL)


def program_folder(build_dir):
    folder = tempfile.mkdtemp(prefix="tarvelo-bench-")
    for name in os.listdir(build_dir):
        if name.endswith((".swf", ".mp3", ".vtt", ".wav")) or name in ("tarvelo", "tarvelo-bench", "tarvelo-qtaudio.so"):
            shutil.copy2(os.path.join(build_dir, name), folder)
    with open(os.path.join(folder, "skor.dat"), "wb") as f:
        f.write(b"".join(b'"Bench",32767\r\n' for _ in range(10)))
    return folder


def keys_for(seconds):
    """Walks the child left and right: arrow keys held for 0.4 s each, with Enter never pressed."""
    def play(_):
        end = time.monotonic() + seconds
        key = "Left"
        while time.monotonic() < end:
            subprocess.run(["xdotool", "keydown", key])
            time.sleep(0.4)
            subprocess.run(["xdotool", "keyup", key])
            time.sleep(0.1)
            key = "Right" if key == "Left" else "Left"
    return play


def arrow_held_for(seconds, hold=5.0):
    """Holds an arrow down `hold` seconds at a time, right and then left, while the server repeats it."""
    def play(_):
        end = time.monotonic() + seconds
        key = "Right"
        while time.monotonic() < end:
            subprocess.run(["xdotool", "keydown", key])
            time.sleep(max(0.0, min(hold, end - time.monotonic())))
            subprocess.run(["xdotool", "keyup", key])
            key = "Left" if key == "Right" else "Right"
    return play


def typed_for(seconds, keys, rate=16):
    """Types `keys` over and over, `rate` keys a second (each pressed and released), in one xdotool command."""
    def play(_):
        n = int(seconds * rate)
        subprocess.run(["xdotool", "key", "--delay", str(1000 // rate)] + [keys[i % len(keys)] for i in range(n)])
    return play


def held_digit_for(seconds, hold=5.0):
    """TuxMath's answers typed with a key held: a digit held `hold` seconds (the server repeats it), then Enter."""
    def play(_):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            subprocess.run(["xdotool", "keydown", "5"])
            time.sleep(max(0.0, min(hold, end - time.monotonic())))
            subprocess.run(["xdotool", "keyup", "5"])
            subprocess.run(["xdotool", "key", "Return"])
    return play


def answers_for(seconds):
    """Types answers into TuxMath's console: a key every half second, two digits and then Enter."""
    def play(_):
        end = time.monotonic() + seconds
        i = 0
        while time.monotonic() < end:
            subprocess.run(["xdotool", "key", "Return" if i % 3 == 2 else str((i * 7) % 10)])
            i += 1
            time.sleep(0.5)
    return play


def tuxmath_start(tools):
    """TuxMath's arcade game under way (its process), or None when it does not start."""
    # SDL picks its video driver itself and may miss a bare X server: name it.
    proc = subprocess.Popen([tuxmath_path(), "--windowed", "--nosound"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, env=dict(os.environ, SDL_VIDEODRIVER="x11"))
    try:
        win = tools.find(TUXMATH, 20000)
    except RuntimeError:
        stop(proc.pid)
        return None
    subprocess.run(["xdotool", "windowfocus", "--sync", win])
    time.sleep(1.5)
    # Play Alone; Play Arcade Game (third in its menu); Space Cadet (first).
    for key in ("Return", "Down", "Down", "Return", "Return"):
        subprocess.run(["xdotool", "key", key], check=True)
        time.sleep(0.8)
    time.sleep(2.0)  # the first comets are on their way
    return proc


def syscalls(pid, seconds, during=None):
    """System calls of every thread of the process over `seconds` (strace -c): all of them, and those that look
    at or open files."""
    out = tempfile.mktemp(prefix="tarvelo-strace-")
    tracer = subprocess.Popen(["strace", "-c", "-f", "-o", out, "-p", str(pid)], stderr=subprocess.DEVNULL)
    time.sleep(0.5)  # attached to every thread
    if during:
        during(seconds)
    else:
        time.sleep(seconds)
    tracer.send_signal(signal.SIGINT)
    tracer.wait()
    total = files = 0
    with open(out) as f:
        for line in f:
            parts = line.split()
            if len(parts) < 5 or not parts[3].isdigit() or parts[-1] == "total":
                continue
            calls = int(parts[3])
            total += calls
            if parts[-1] in ("open", "openat", "stat", "lstat", "fstat", "newfstatat", "statx", "access",
                             "faccessat", "faccessat2", "readlink", "readlinkat", "getdents64"):
                files += calls
    os.unlink(out)
    return total, files


def keys_of_held(tools, seconds, hold=5.0):
    """How many key-downs an arrow held by arrow_held_for() sends: each hold's first and the server's repeats."""
    out = subprocess.run([tools.xwatch, "--repeat"], capture_output=True, text=True).stdout.split()
    delay, interval = (int(out[1]), int(out[3])) if len(out) == 4 else (660, 40)
    holds, rest = divmod(seconds, hold)
    per_hold = lambda t: 1 + (max(0.0, t * 1000 - delay) // interval)  # noqa: E731
    return holds * per_hold(hold) + (per_hold(rest) if rest > 0 else 0)


def keys_group(tools, runs, tux, folder, results):
    """The figures of a child's play with keys: see the module's description."""
    tux16, tux_held, held, at16, pair, repeat, calls, file_calls = [], [], [], [], [], [], [], []
    for _ in range(runs):
        if tux:
            proc = tuxmath_start(tools)
            if proc:
                tux16.append(cpu_percent(proc.pid, 20, typed_for(20, ["3", "7", "Return"])))
                tux_held.append(cpu_percent(proc.pid, 20, held_digit_for(20)))
                stop(proc.pid)
        for figures, play in ((held, arrow_held_for(20)), (at16, typed_for(20, ["Left", "Right"]))):
            _, _, pid, win = tools.launch("tarvelo", MENU)
            time.sleep(0.5)
            tools.click_menu(win, 4)
            subprocess.run(["xdotool", "windowfocus", "--sync", tools.find(GAME)])
            time.sleep(0.5)
            figures.append(cpu_percent(pid, 20, play))
            stop(pid)
        # System calls per key: a held arrow, less the same time standing.
        _, _, pid, win = tools.launch("tarvelo", MENU)
        time.sleep(0.5)
        tools.click_menu(win, 4)
        subprocess.run(["xdotool", "windowfocus", "--sync", tools.find(GAME)])
        time.sleep(0.5)
        standing = syscalls(pid, 10)
        walking = syscalls(pid, 10, arrow_held_for(10))
        stop(pid)
        keys = keys_of_held(tools, 10)
        calls.append((walking[0] - standing[0]) / keys)
        file_calls.append((walking[1] - standing[1]) / keys)
        out = subprocess.run([os.path.join(folder, "tarvelo-bench"), "--key-cost", "200"], capture_output=True,
                             text=True, check=True).stdout.split()
        pair.append(float(out[1]))
        repeat.append(float(out[3]))
    if tux16:
        results[TUX_TYPED16] = tux16
        results[TUX_HELD] = tux_held
    results[ARROW_HELD] = held
    results[ARROWS16] = at16
    results["one arrow key pressed and released, through the window (µs CPU)"] = pair
    results["one key-down repeated by a held arrow, through the window (µs CPU)"] = repeat
    results["system calls per key of a held arrow"] = calls
    results["file-system calls per key of a held arrow"] = file_calls


def full_keys_group(tools, runs, results):
    """tarvelo-bench's 21 slots in full screen with an arrow held, on this display and on a 1920 x 1080 one."""
    for size in ("1280x1024", "1920x1080"):
        display = None if size == "1280x1024" else Display(size)
        saved = os.environ["DISPLAY"]
        if display:
            os.environ["DISPLAY"] = display.name
        try:
            figures = []
            for _ in range(runs):
                _, _, pid, win = tools.launch("tarvelo-bench", GAME, "--fullscreen")
                subprocess.run(["xdotool", "windowfocus", "--sync", win])
                time.sleep(1.0)
                figures.append(cpu_percent(pid, 20, arrow_held_for(20)))
                stop(pid)
            results[f"full screen {size}: game with 21 slots, an arrow held, 20 s (% CPU)"] = figures
        finally:
            os.environ["DISPLAY"] = saved
            if display:
                display.close()


def tuxmath_play(tools, seconds, xserver):
    """CPU % of TuxMath over `seconds` of an arcade game while nobody types, then over `seconds` while answers are
    typed, and of the X server over the first; or None when it does not start."""
    exe = tuxmath_path()
    # SDL picks its video driver itself and may miss a bare X server: name it.
    proc = subprocess.Popen([exe, "--windowed", "--nosound"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            env=dict(os.environ, SDL_VIDEODRIVER="x11"))
    try:
        win = tools.find(TUXMATH, 20000)
        subprocess.run(["xdotool", "windowfocus", "--sync", win])
        time.sleep(1.5)
        # Play Alone; Play Arcade Game (third in its menu); Space Cadet (first).
        for key in ("Return", "Down", "Down", "Return", "Return"):
            subprocess.run(["xdotool", "key", key], check=True)
            time.sleep(0.8)
        time.sleep(2.0)  # the first comets are on their way
        x0, t0 = cpu_ns(xserver), time.monotonic()
        watching = cpu_percent(proc.pid, seconds)
        x = 100.0 * (cpu_ns(xserver) - x0) / ((time.monotonic() - t0) * 1e9)
        typing = cpu_percent(proc.pid, seconds, answers_for(seconds))
        return watching, typing, x
    except RuntimeError:
        return None
    finally:
        stop(proc.pid)


def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def start_group(tools, runs, results):
    """Start-up: one run first to warm the file cache, then the measured runs."""
    mapped, painted = [], []
    for i in range(runs * 2 + 1):
        m, p, pid, _ = tools.launch("tarvelo", MENU)
        stop(pid)
        if i > 0:
            mapped.append(m)
            painted.append(p)
    results["window mapped (s)"] = mapped
    results["menu drawn (s)"] = painted


def movie_states(tools, pid, win, fig):
    """The story while nobody speaks, then while the grandfather talks ("Başla", 144..246 x 400..444); the
    instructions while the girl is silent, then while she talks (the sound button, 456..517 x 408..434). Returns the
    menu's window."""
    for button, screen_title, at, before, talking in ((1, SCREENS[0], (195, 422), "story", "talk"),
                                                       (3, SCREENS[2], (486, 421), "silent", "girl")):
        tools.click_menu(win, button)
        screen = tools.find(screen_title)
        time.sleep(1.0)
        fig[before].append(cpu_percent(pid, 10))
        tools.click(screen, *at)
        time.sleep(1.0)
        fig[talking].append(cpu_percent(pid, 10))
        win = tools.close(screen)
    return win


def screens_group(tools, runs, results):
    """Idle on the menu, every screen once, the peak RSS, and the four movie states."""
    fig = {k: [] for k in ("idle", "rss", "rss_end", "story", "talk", "silent", "girl")}
    for _ in range(runs):
        _, _, pid, win = tools.launch("tarvelo", MENU)
        time.sleep(1.0)
        fig["idle"].append(cpu_percent(pid, 10))
        # Every screen once, then back to the menu.
        for button, title in enumerate(SCREENS, start=1):
            tools.click_menu(win, button)
            screen = tools.find(title)
            time.sleep(1.0)
            win = tools.close(screen)
        fig["rss"].append(status_kb(pid, "VmHWM") / 1024.0)
        win = movie_states(tools, pid, win, fig)
        fig["rss_end"].append(status_kb(pid, "VmHWM") / 1024.0)
        stop(pid)
    results["idle on the menu (% CPU)"] = fig["idle"]
    results["peak RSS after every screen (MB)"] = fig["rss"]
    results["peak RSS after the movie states too (MB)"] = fig["rss_end"]
    results["story, movie looping (% CPU)"] = fig["story"]
    results["story, grandfather talking (% CPU)"] = fig["talk"]
    results["instructions, girl silent (% CPU)"] = fig["silent"]
    results["instructions, girl talking (% CPU)"] = fig["girl"]


def bench_with_keys(tools, display, *args):
    """tarvelo-bench (21 slots) walked with arrow keys for 20 s: its CPU % and the X server's."""
    _, _, pid, win = tools.launch("tarvelo-bench", GAME, *args)
    subprocess.run(["xdotool", "windowfocus", "--sync", win])
    time.sleep(1.0)
    x0, t0 = cpu_ns(display.proc.pid), time.monotonic()
    cpu = cpu_percent(pid, 20, keys_for(20))
    xserver = 100.0 * (cpu_ns(display.proc.pid) - x0) / ((time.monotonic() - t0) * 1e9)
    stop(pid)
    return cpu, xserver


def play_group(tools, runs, tux, display, results, notes):
    """TuxMath, then the real game from its start (5 to 7 slots in 20 s) with the child standing and walked, then 21
    slots, in each run."""
    watch_real, play_real, play21, xvfb21, tuxes, tux_typed, tux_x = [], [], [], [], [], [], []
    for _ in range(runs):
        if tux:
            t = tuxmath_play(tools, 20, display.proc.pid)
            if t:
                tuxes.append(t[0])
                tux_typed.append(t[1])
                tux_x.append(t[2])
        for keys, figures in ((False, watch_real), (True, play_real)):
            _, _, pid, win = tools.launch("tarvelo", MENU)
            time.sleep(0.5)
            tools.click_menu(win, 4)
            game_win = tools.find(GAME)
            subprocess.run(["xdotool", "windowfocus", "--sync", game_win])
            figures.append(cpu_percent(pid, 20, keys_for(20) if keys else None))
            stop(pid)
        cpu, xserver = bench_with_keys(tools, display)
        play21.append(cpu)
        xvfb21.append(xserver)
    if tuxes:
        results[TUX_WATCHING] = tuxes
        results[TUX_TYPING] = tux_typed
        results["X server during TuxMath, nobody typing (% CPU)"] = tux_x
    elif tux:
        notes.append("TuxMath did not start on this display: its figures are missing")
    results["real game from its start, child standing, 20 s (% CPU)"] = watch_real
    results["real game from its start, arrow keys, 20 s (% CPU)"] = play_real
    results["game with 21 slots in play, 20 s (% CPU)"] = play21
    results["X server during 21 slots (% CPU)"] = xvfb21


def full_group(tools, runs, display, results):
    """The story while nobody speaks and the game with 21 slots, in full screen."""
    story_full, play21_full, xvfb21_full = [], [], []
    for _ in range(runs):
        _, _, pid, win = tools.launch("tarvelo", MENU, "--fullscreen")
        time.sleep(1.0)
        tools.click_menu(win, 1)
        tools.find(SCREENS[0])
        time.sleep(1.0)
        story_full.append(cpu_percent(pid, 10))
        stop(pid)
        cpu, xserver = bench_with_keys(tools, display, "--fullscreen")
        play21_full.append(cpu)
        xvfb21_full.append(xserver)
    results["full screen: story, movie looping (% CPU)"] = story_full
    results["full screen: game with 21 slots in play, 20 s (% CPU)"] = play21_full
    results["X server during 21 slots in full screen (% CPU)"] = xvfb21_full


def ticks_group(folder, runs, tick_seconds, results):
    """Movement ticks per second of tarvelo-bench, alone and next to a busy process."""
    for label, busy in (("ticks per second, alone", False), ("ticks per second, busy process beside", True)):
        rates = []
        for _ in range(runs):
            hog = subprocess.Popen(["sh", "-c", "while :; do :; done"]) if busy else None
            try:
                out = subprocess.run([os.path.join(folder, "tarvelo-bench"), "--seconds", str(tick_seconds)],
                                     capture_output=True, text=True, check=True).stdout
            finally:
                if hog:
                    hog.kill()
                    hog.wait()
            rates.append(float(out.split("rate")[1].split()[0]))
        results[label + f" ({tick_seconds} s)"] = rates


def parse_args():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    ap.add_argument("--runs", type=int, help="runs of each figure (default 5, 3 with --quick)")
    ap.add_argument("--tick-seconds", type=int, help="length of one tick count (default 60, 20 with --quick)")
    ap.add_argument("--quick", action="store_true", help="fewer and shorter runs")
    ap.add_argument("--only", help="comma-separated groups to measure: start,screens,play,ticks,full,keys "
                    "(default all)")
    return ap.parse_args()


def main():
    a = parse_args()
    runs = a.runs or (3 if a.quick else 5)
    tick_seconds = a.tick_seconds or (20 if a.quick else 60)
    groups = set((a.only or "start,screens,play,ticks,full,keys").split(","))

    ensure_packages()
    build(a.build)
    folder = program_folder(a.build)
    display = Display("1280x1024")
    os.environ["DISPLAY"] = display.name
    os.environ.pop("QT_QPA_PLATFORM", None)
    tools = Tools(a.build, folder)
    results = {}
    notes = [f"load average at the start: {loadavg()}"]
    tux = tuxmath_path()
    if not tux:
        notes.append("tuxmath is not installed: the comparison with TuxMath is skipped")
    full = knows_fullscreen(folder)
    if not full and "full" in groups:
        notes.append("the program has no --fullscreen: the full-screen figures are skipped")
    try:
        if "start" in groups:
            start_group(tools, runs, results)
        if "screens" in groups:
            screens_group(tools, runs, results)
        if "play" in groups:
            play_group(tools, runs, tux, display, results, notes)
        if "full" in groups and full:
            full_group(tools, runs, display, results)
        if "keys" in groups:
            keys_group(tools, runs, tux, folder, results)
            if full:
                full_keys_group(tools, runs, results)
        if "ticks" in groups:
            ticks_group(folder, runs, tick_seconds, results)
    finally:
        display.close()
        shutil.rmtree(folder, ignore_errors=True)

    notes.append(f"load average at the end: {loadavg()}")
    print_report(results, notes, runs)

if __name__ == "__main__":
    sys.exit(main())
