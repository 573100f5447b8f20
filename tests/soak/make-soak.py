#!/usr/bin/env python3
"""Writes a soak script for the scenario runner (tarvelo-sim) to standard output.

    make-soak.py TICKS [SEED]

TICKS movement ticks of the game screen, with a clock tick after every 50 of them (500 ms at 10 ms), random
arrow keys held and released (37 left, 39 right), a rare Enter (a lost heart), and many games ended and started
again. The script never needs to know what state the program is in:
  - every key goes to the game screen right after `show frmOyun`, which brings a running game to the front or,
    after a top-ten entry closed it, starts the next game;
  - `timer` lines do nothing while the game is over (its timers stopped);
  - each round ends with five Enters (each after `show frmOyun`), then the game and the score screen are closed,
    which leaves the main menu alone, and the next round starts with its game button;
  - names for the top-ten box are queued ahead, more than can be used, and `dump` (to /dev/null) now and then
    empties the runner's record of boxes.
"""

import random
import sys


def main():
    ticks = int(float(sys.argv[1]))
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    out = sys.stdout
    w = out.write
    w(f"seed {rng.randrange(1 << 62)}\nstart\n")
    done = 0
    since_clock = 0
    held = None
    rounds = 0
    while done < ticks:
        rounds += 1
        w(f"answer Soak{rounds}\nanswer Soak{rounds}b\nclick imgButton 4\n")
        length = rng.randint(300, 3000)
        played = 0
        while played < length and done < ticks:
            n = min(rng.randint(1, 60), 50 - since_clock, ticks - done)
            w(f"timer tmrHareket {n}\n")
            played += n
            done += n
            since_clock += n
            if since_clock == 50:
                w("timer tmrSec 1\n")
                since_clock = 0
            if played % 1000 < n:
                w(f"answer Soak{rounds}-{played}\n")
            r = rng.random()
            if held is None and r < 0.3:
                held = rng.choice((37, 39))
                w(f"show frmOyun\nkeydown frmOyun {held}\n")
            elif held is not None and r < 0.5:
                w(f"show frmOyun\nkeyup frmOyun {held}\n")
                held = None
            elif r > 0.997:
                w("show frmOyun\nkeypress frmOyun 13\n")
        if held is not None:
            w(f"show frmOyun\nkeyup frmOyun {held}\n")
            held = None
        for _ in range(5):
            w("show frmOyun\nkeypress frmOyun 13\n")
        w("show frmOyun\nclose frmOyun\nshow frmSkorlar\nclose frmSkorlar\ndump\n")
    w("show frmOyun\nclose frmOyun\nshow frmSkorlar\nclose frmSkorlar\nclose frmMain\n")
    print(f"# {ticks} movement ticks, {rounds} rounds", file=sys.stderr)


if __name__ == "__main__":
    main()
