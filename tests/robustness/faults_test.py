#!/usr/bin/env python3
"""Fault cases of "skor.dat", run through the scenario runner (tarvelo-sim):

  - garbage bytes in "skor.dat", or one line of 100 MB: the score screen opens, a top-ten entry rewrites the file
    whole;
  - a folder in place of "skor.dat": read as no records; the save reports "Skorlar kaydedilemedi: ..." in a box
    that says a folder stands in the file's place, the folder stays, the game goes on to the score screen;
  - a folder in place of the lock file "skor.dat.lock": the score is saved without the lock, the folder stays;
  - "skor.dat" a link to a file outside the folder: the table it shows is kept, the save puts a file of its own in
    the link's place and the file outside keeps its bytes;
  - a read-only program folder (a read-only bind mount, or file modes when not root): the save is reported in
    a box that says why, the old file is unchanged, the game goes on;
  - a full disk (a 64 KiB tmpfs, filled): the same.
The mounts are made inside a private mount namespace (unshare -m); those cases are skipped where that is not
possible.

    faults_test.py --sim PATH/tarvelo-sim
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

OLD = b"".join(b'"Eski%d",0\r\n' % i for i in range(1, 11))
# A game that scores 1 (a metal piece caught), then five Enters: rank 1, the name "Ali".
TOP_TEN = """start
click imgButton 4
use one metal piece caught
answer Ali
keypress frmOyun 13 x5
dump
"""
failures = []


def check(name, cond, detail=""):
    print(("ok   " if cond else "FAIL ") + name + (f": {detail}" if detail and not cond else ""))
    if not cond:
        failures.append(name)


def run_sim(sim, folder, script, wrap=None):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    cmd = [sim, "--folder", folder]
    if wrap:
        cmd = ["unshare", "-m", "sh", "-c", wrap + ' && exec "$@"', "sh"] + cmd
    p = subprocess.run(cmd, input=script.encode(), capture_output=True, env=env)
    dumps = [json.loads(line) for line in p.stdout.decode().splitlines() if line.startswith("{")]
    return p.returncode, dumps, p.stderr.decode(errors="replace")


def can_unshare():
    return shutil.which("unshare") and subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode == 0


def saved_without_a_box(name, code, dumps, err):
    check(f"{name}: the runner ends with 0", code == 0, f"{code} {err[-1000:]}")
    texts = [b.get("text", "") for d in dumps for b in d["boxes"] if b["kind"] == "message"]
    check(f"{name}: no failure box", not any(t.startswith("Skorlar kaydedilemedi") for t in texts), str(texts))
    check(f"{name}: the game goes on to the score screen", dumps and "frmSkorlar" in dumps[-1]["loaded"])


def whole_file_with(path, name):
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    return len(lines) == 11 and lines[-1] == b"" and all(l.startswith(b'"') for l in lines[:10]) and \
        any(l.startswith(b'"%s",' % name) for l in lines[:10])


def failed_save_goes_on(name, code, dumps, err, cause=None):
    check(f"{name}: the runner ends with 0", code == 0, f"{code} {err[-1000:]}")
    if not dumps:
        check(f"{name}: a dump", False)
        return
    d = dumps[-1]
    texts = [b.get("text", "") for b in d["boxes"] if b["kind"] == "message"]
    check(f"{name}: the failure is reported in a box", any(t.startswith("Skorlar kaydedilemedi: ") for t in texts),
          str(texts))
    if cause:
        check(f"{name}: the box says why", any(t.startswith("Skorlar kaydedilemedi: " + cause) for t in texts),
              str(texts))
    check(f"{name}: the game goes on to the score screen", "frmSkorlar" in d["loaded"], str(d["loaded"]))


def garbage_file(sim):
    with tempfile.TemporaryDirectory() as folder:
        garbage = bytes(range(256)) * 3 + b'\x00"\r\n,,,"\xff' * 50
        with open(os.path.join(folder, "skor.dat"), "wb") as f:
            f.write(garbage)
        code, dumps, err = run_sim(sim, folder, "start\nclick imgButton 5\ndump\nclose frmSkorlar\n"
                                   "show frmMain\n" + TOP_TEN.replace("start\n", ""))
        check("garbage skor.dat: the runner ends with 0", code == 0, f"{code} {err[-1000:]}")
        check("garbage skor.dat: the score screen opens", dumps and "frmSkorlar" in dumps[0]["loaded"])
        with open(os.path.join(folder, "skor.dat"), "rb") as f:
            lines = f.read().split(b"\r\n")
        check("garbage skor.dat: rewritten whole after a top-ten entry", len(lines) == 11 and lines[-1] == b""
              and all(l.startswith(b'"') for l in lines[:10]), repr(lines[:3]))


def one_long_line(sim):
    with tempfile.TemporaryDirectory() as folder:
        # One line of 100 MB: a sparse file, so that it takes no room.
        path = os.path.join(folder, "skor.dat")
        with open(path, "wb") as f:
            f.write(b"x" * 1000)
            f.truncate(100 * 1000 * 1000)
        code, dumps, err = run_sim(sim, folder, "start\nclick imgButton 5\ndump\nclose frmSkorlar\n"
                                   "show frmMain\n" + TOP_TEN.replace("start\n", ""))
        check("100 MB skor.dat: the runner ends with 0", code == 0, f"{code} {err[-1000:]}")
        first = dumps[0]["screens"]["frmSkorlar"]["controls"] if dumps else []
        names = [c.get("caption") for c in first if c.get("name") == "lblAd" and c.get("index") == 1]
        table = dumps[0]["SkorTablosu"] if dumps else []
        check("100 MB skor.dat: its first 100 characters are read as the first name",
              bool(table) and table[0]["name"] == "x" * 100, str(table)[:200])
        check("100 MB skor.dat: the score screen shows that name shortened to its column",
              len(names) == 1 and names[0].startswith("xxxx") and names[0].endswith("…"), str(names)[:200])
        check("100 MB skor.dat: rewritten whole after a top-ten entry", whole_file_with(path, b"Ali"))


def folder_in_place_of_file(sim):
    with tempfile.TemporaryDirectory() as folder:
        os.mkdir(os.path.join(folder, "skor.dat"))
        code, dumps, err = run_sim(sim, folder, TOP_TEN)
        failed_save_goes_on("folder in place of skor.dat", code, dumps, err,
                            "Skor dosyasının yerinde bir klasör var: " + os.path.join(folder, "skor.dat"))
        check("folder in place of skor.dat: the folder stays", os.path.isdir(os.path.join(folder, "skor.dat")))


def folder_in_place_of_lock(sim):
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "skor.dat"), "wb") as f:
            f.write(OLD)
        os.mkdir(os.path.join(folder, "skor.dat.lock"))
        code, dumps, err = run_sim(sim, folder, TOP_TEN)
        saved_without_a_box("folder in place of the lock file", code, dumps, err)
        check("folder in place of the lock file: saved", whole_file_with(os.path.join(folder, "skor.dat"), b"Ali"))
        check("folder in place of the lock file: the folder stays",
              os.path.isdir(os.path.join(folder, "skor.dat.lock")))


def link_outside(sim):
    with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryDirectory() as elsewhere:
        notes = os.path.join(elsewhere, "notlar.txt")
        note_bytes = b'"Eski",5\r\n' + "Alışveriş: ekmek, süt\n".encode() * 40
        with open(notes, "wb") as f:
            f.write(note_bytes)
        os.symlink(notes, os.path.join(folder, "skor.dat"))
        code, dumps, err = run_sim(sim, folder, TOP_TEN)
        saved_without_a_box("skor.dat a link", code, dumps, err)
        with open(notes, "rb") as f:
            check("skor.dat a link: the file it named keeps its bytes", f.read() == note_bytes)
        path = os.path.join(folder, "skor.dat")
        check("skor.dat a link: replaced by a file of the program", not os.path.islink(path) and os.path.isfile(path))
        check("skor.dat a link: the table it showed is kept", whole_file_with(path, b"Ali") and
              whole_file_with(path, b"Eski"))


def read_only_folder(sim, unshare):
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "skor.dat"), "wb") as f:
            f.write(OLD)
        if os.geteuid() != 0:
            os.chmod(folder, 0o555)
            wrap = None
        elif unshare:
            wrap = f"mount --bind '{folder}' '{folder}' && mount -o remount,bind,ro '{folder}'"
        else:
            wrap = False
        if wrap is False:
            print("skip read-only program folder: no private mount namespace")
        else:
            code, dumps, err = run_sim(sim, folder, TOP_TEN, wrap)
            failed_save_goes_on("read-only program folder", code, dumps, err,
                                "Skor dosyasının klasörü salt okunur: " if os.geteuid() == 0 else
                                "Skor dosyasının klasörüne yazma izni yok: ")
            os.chmod(folder, 0o755)
            with open(os.path.join(folder, "skor.dat"), "rb") as f:
                check("read-only program folder: the old file is unchanged", f.read() == OLD)


def full_disk(sim):
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "old"), "wb") as f:
            f.write(OLD)
        # Inside the namespace: a 64 KiB tmpfs over the folder, the old file copied in, the rest filled.
        wrap = (f"cp '{folder}/old' /tmp/tarvelo-old-$$ && mount -t tmpfs -o size=64k none '{folder}' && "
                f"cp /tmp/tarvelo-old-$$ '{folder}/skor.dat' && rm /tmp/tarvelo-old-$$ && "
                f"(dd if=/dev/zero of='{folder}/fill' bs=1k 2>/dev/null || true)")
        script = TOP_TEN + "show frmOyun\nclose frmOyun\n"
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        inner = wrap + f" && '{sim}' --folder '{folder}'; code=$?; echo; cat '{folder}/skor.dat' | od -An -tx1 " \
                       "| tr -d ' \\n'; echo; exit $code"
        p = subprocess.run(["unshare", "-m", "sh", "-c", inner], input=script.encode(), capture_output=True,
                           env=env)
        out = p.stdout.decode().splitlines()
        dumps = [json.loads(l) for l in out if l.startswith("{")]
        failed_save_goes_on("full disk", p.returncode, dumps, p.stderr.decode(errors="replace"),
                            "Diskte yer kalmadı: ")
        check("full disk: the old file is unchanged", out and out[-1] == OLD.hex(), out[-1:] if out else "")
        check("full disk: the program keeps running (a new game after the failed save)",
              p.returncode == 0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sim", required=True)
    sim = ap.parse_args().sim

    garbage_file(sim)
    one_long_line(sim)
    folder_in_place_of_file(sim)
    folder_in_place_of_lock(sim)
    link_outside(sim)
    unshare = can_unshare()
    read_only_folder(sim, unshare)
    if os.geteuid() == 0 and unshare:
        full_disk(sim)
    else:
        print("skip full disk: needs root and a private mount namespace")

    if failures:
        print(f"{len(failures)} failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
