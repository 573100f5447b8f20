#!/usr/bin/env python3
"""SIGTERM and SIGINT end the program with exit code 0 and leave "skor.dat" as it was, also while one of the
top-ten boxes is open.

    signal_test.py --probe PATH/signal_probe --program PATH/tarvelo

The real program is started headless (QT_QPA_PLATFORM=offscreen) and signalled once it has installed its
handlers (seen in /proc/PID/status); the probe (the same screens, boxes and handlers) is signalled once it
reports that the box in question is open.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TABLE = b"".join(b'"Eski%d",%d\r\n' % (i, 11 - i) for i in range(1, 11))
failures = []


def check(name, cond, detail=""):
    print(("ok   " if cond else "FAIL ") + name + (f": {detail}" if detail and not cond else ""))
    if not cond:
        failures.append(name)


def handlers_installed(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("SigCgt:"):
                mask = int(line.split()[1], 16)
                return mask & (1 << (signal.SIGTERM - 1)) and mask & (1 << (signal.SIGINT - 1))
    return False


def env():
    e = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    e.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    return e


def signal_and_wait(p, sig, label):
    """Sends the signal and waits for the process; its standard error, or None (a failed check) if it hangs."""
    p.send_signal(sig)
    try:
        return p.communicate(timeout=60)[1].decode(errors="replace")
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        check(f"{label}, {sig.name}: ends", False, "still running after 60 s")
        return None


def real_program(program, sig):
    # A copy of the program folder of its own, so that nothing is written beside the build.
    folder = tempfile.mkdtemp(prefix="tarvelo-sig-")
    try:
        exe = os.path.join(folder, "tarvelo")
        shutil.copy2(program, exe)
        with open(os.path.join(folder, "skor.dat"), "wb") as f:
            f.write(TABLE)
        p = subprocess.Popen([exe], env=env(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        while p.poll() is None and not handlers_installed(p.pid):
            time.sleep(0.01)
        time.sleep(0.2)  # into the event loop; a signal before it is kept in the pipe anyway
        err = signal_and_wait(p, sig, "program")
        if err is None:
            return
        check(f"program on the menu, {sig.name}: exit code 0", p.returncode == 0, f"{p.returncode}\n{err[-2000:]}")
        with open(os.path.join(folder, "skor.dat"), "rb") as f:
            check(f"program on the menu, {sig.name}: skor.dat unchanged", f.read() == TABLE)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def probe(path, mode, sig, writable=True):
    folder = tempfile.mkdtemp(prefix="tarvelo-sig-")
    try:
        score_folder = folder if writable else os.path.join(folder, "missing", "folder")
        if writable:
            with open(os.path.join(folder, "skor.dat"), "wb") as f:
                f.write(TABLE)
        p = subprocess.Popen([path, mode, score_folder], env=env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = p.stdout.readline().decode().strip()
        check(f"{mode}: the box opens", line == "ready", repr(line))
        err = signal_and_wait(p, sig, mode)
        if err is None:
            return
        check(f"{mode} box open, {sig.name}: exit code 0", p.returncode == 0, f"{p.returncode}\n{err[-2000:]}")
        if writable:
            with open(os.path.join(folder, "skor.dat"), "rb") as f:
                check(f"{mode} box open, {sig.name}: skor.dat unchanged", f.read() == TABLE)
            leftovers = [n for n in os.listdir(folder) if n != "skor.dat"]
            check(f"{mode} box open, {sig.name}: no stray files", not leftovers, str(leftovers))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--probe", required=True)
    ap.add_argument("--program", required=True)
    a = ap.parse_args()
    for sig in (signal.SIGTERM, signal.SIGINT):
        real_program(a.program, sig)
        probe(a.probe, "menu", sig)
        probe(a.probe, "message", sig)
        probe(a.probe, "name", sig)
        probe(a.probe, "failed", sig, writable=False)
    if failures:
        print(f"{len(failures)} failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
