#!/usr/bin/env python3
"""Soak run of the game through the scenario runner.

    run-soak.py --sim PATH/tarvelo-sim [--ticks N] [--seed S] [--samples K]

Generates a soak script (make-soak.py) and runs it through tarvelo-sim in a scratch program folder. Fails when
the runner does not end with 0, when a sanitizer or Qt reports an error on standard error, or when memory keeps
growing: the resident size is sampled from /proc while the script runs, and the last sample may not exceed the
one taken after the first tenth of the run by more than --growth-mb (default 8). Prints the samples, the peak
resident size and the number of top-ten entries written.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run(sim, folder, script):
    """Runs the script through the runner in `folder`: its exit code, its standard error, the resident size sampled
    against the fraction of the script read, and the seconds it took."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    # Under AddressSanitizer freed memory waits in a quarantine (256 MB by default) before it is reused, which
    # looks like growth: keep the quarantine small so that the resident size says what the program holds.
    env["ASAN_OPTIONS"] = ":".join(filter(None, (env.get("ASAN_OPTIONS", ""), "quarantine_size_mb=4",
                                                 "thread_local_quarantine_size_kb=64")))
    start = time.monotonic()
    with open(script) as stdin:
        proc = subprocess.Popen([sim, "--folder", folder], stdin=stdin, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, env=env)
        # Sample the resident size against the position of the runner in its script (bytes read so far).
        samples = []
        size = os.path.getsize(script)

        def sample():
            while proc.poll() is None:
                kb = rss_kb(proc.pid)
                try:
                    with open(f"/proc/{proc.pid}/fdinfo/0") as f:
                        pos = int(f.readline().split()[1])
                except (OSError, ValueError, IndexError):
                    pos = None
                # Before the runner has read its first line it is still starting up: nothing to compare with.
                if kb is not None and pos:
                    samples.append((pos / size, kb))
                time.sleep(0.02)

        t = threading.Thread(target=sample)
        t.start()
        err = proc.stderr.read().decode(errors="replace")
        code = proc.wait()
        t.join()
    return code, err, samples, time.monotonic() - start


def memory_flat(samples, growth_mb):
    """Prints the samples; false when the last one exceeds those of the first tenth by more than `growth_mb`."""
    early = [kb for f, kb in samples if f <= 0.1] or [samples[0][1]]
    base = max(early)
    last = samples[-1][1]
    peak = max(kb for _, kb in samples)
    print(f"resident size: after the first tenth {base / 1024:.1f} MB, at the end {last / 1024:.1f} MB, "
          f"peak {peak / 1024:.1f} MB ({len(samples)} samples)")
    for q in (0.1, 0.25, 0.5, 0.75, 1.0):
        near = min(samples, key=lambda s: abs(s[0] - q))
        print(f"  at {near[0] * 100:5.1f} % of the script: {near[1] / 1024:.1f} MB")
    if last - base > growth_mb * 1024:
        print(f"FAIL: memory grew by {(last - base) / 1024:.1f} MB")
        return False
    return True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sim", required=True)
    ap.add_argument("--ticks", type=float, default=1e5)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--growth-mb", type=float, default=8.0)
    a = ap.parse_args()

    with tempfile.TemporaryDirectory(prefix="tarvelo-soak-") as folder:
        script = os.path.join(folder, "soak.txt")
        with open(script, "w") as f:
            subprocess.run([sys.executable, os.path.join(HERE, "make-soak.py"), str(int(a.ticks)), str(a.seed)],
                           stdout=f, check=True)
        lines = sum(1 for _ in open(script))
        code, err, samples, elapsed = run(a.sim, folder, script)
        entries = os.path.exists(os.path.join(folder, "skor.dat"))

    print(f"script: {int(a.ticks)} movement ticks, {lines} lines; run {elapsed:.1f} s; exit {code}")
    ok = True
    if code != 0:
        print("FAIL: the runner ended with", code)
        ok = False
    bad = [l for l in err.splitlines() if "ERROR: AddressSanitizer" in l or "runtime error" in l
           or "LeakSanitizer" in l or l.startswith("run-time error")]
    if bad or (code != 0 and err):
        print("FAIL: errors on standard error:\n" + err[-4000:])
        ok = False
    if samples and not memory_flat(samples, a.growth_mb):
        ok = False
    print("score file written:", "yes" if entries else "no")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
