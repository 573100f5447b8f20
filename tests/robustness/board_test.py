#!/usr/bin/env python3
"""A child at a 1920x1080 board: the real program in full screen on its own Xvfb (no window manager), driven by the
pointer as a finger drives it.

    board_test.py --program PATH/tarvelo --movies DIR

- A finger held left of the child walks it there and stops it with its middle under the finger, not at the edge.
- Five Enters end the game (a full table of scores no game reaches: no top-ten box); the end card shows over the
  field, its buttons large; a touch on "Yeniden Oyna" starts a new game.
- The close button in the corner asks "Oyundan çıkmak istiyor musun?"; "Evet" brings the menu.
Where the child stands is read from screenshots, as in held_press_test.py; the card and the question from the
colours of their buttons.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from held_press_test import (GAME, MENU, CHILD_LEFT, CHILD_SIZE, GameRun, screenshot, still_child,  # noqa: E402
                             child_columns, runs, centre, check, missing_tool, outcome)

BUTTON = (0x2E, 0x7D, 0x32)  # the panels' buttons
# Picture pixels: the card's "Yeniden Oyna" (130..308 x 257..309), the question's "Evet" (108..308 x 237..289).
CARD_AGAIN = (219, 283)
QUESTION_YES = (208, 263)


def colour(shot, picture, px, py):
    width, data = shot
    x = round(picture.x + px * picture.scale)
    y = round(picture.y + py * picture.scale)
    i = (y * width + x) * 3
    return tuple(data[i:i + 3])


def near(a, b, tolerance=40):
    return sum(abs(x - y) for x, y in zip(a, b)) < tolerance


def wait_for(display, folder, picture, button, shown, timeout=8.0):
    """A screenshot once a panel's button, 60 px left of `button`, is shown (or gone), or at the timeout."""
    end = time.monotonic() + timeout
    while True:
        time.sleep(0.3)
        shot = screenshot(display, folder, "panel")
        if near(colour(shot, picture, button[0] - 60, button[1]), BUTTON) == shown or time.monotonic() > end:
            return shot


def walk_to_finger(display, folder, picture, standing):
    """The finger 120 px left of the child's middle (324.5 px): the child walks there and stops under it."""
    finger = 204
    display.xdotool("mousemove", "--sync", *picture.at(finger, 400), "mousedown", "1")
    home = (CHILD_LEFT, CHILD_LEFT + CHILD_SIZE - 1)
    # It takes about 0.6 s; on a busy machine longer. Watched until it stands still, for 10 s at most.
    middle, there, end = None, [], time.monotonic() + 10
    while time.monotonic() < end:
        time.sleep(0.7)
        held = screenshot(display, folder, "held")
        now = [r for r in runs(child_columns(standing, held, picture)) if r[1] < home[0] + CHILD_SIZE // 2]
        if now and now == there:
            break
        there = now
    middle = centre(there)
    display.xdotool("mouseup", "1")
    print("the child's columns while the finger is held:", there)
    check("the child stops with its middle under the finger", middle is not None and abs(middle - finger) <= 10,
          f"middle {middle}, finger {finger}")


def end_card(display, folder, picture):
    """Five Enters: the fifth heart goes, and with a table no score reaches the card shows; Yeniden Oyna starts anew."""
    display.xdotool("key", "--delay", "80", "Return", "Return", "Return", "Return", "Return")
    ended = wait_for(display, folder, picture, CARD_AGAIN, True)
    check("the end card shows its button", near(colour(ended, picture, CARD_AGAIN[0] - 60, CARD_AGAIN[1]), BUTTON),
          str(colour(ended, picture, CARD_AGAIN[0] - 60, CARD_AGAIN[1])))
    check("the card's buttons are 48 px high or more", 52 * picture.scale >= 48, str(picture.scale))
    display.xdotool("mousemove", "--sync", *picture.at(*CARD_AGAIN), "click", "1")
    again = wait_for(display, folder, picture, CARD_AGAIN, False)
    check("a touch on Yeniden Oyna starts a new game: the card is gone",
          not near(colour(again, picture, CARD_AGAIN[0] - 60, CARD_AGAIN[1]), BUTTON))
    check("the game screen is still the one open", display.find(GAME, 2, prefix=True) is not None)


def leave_game(display, folder, picture):
    """The close button asks; Evet leaves the game for the menu."""
    display.xdotool("mousemove", "--sync", "1888", "32", "click", "1")
    asked = wait_for(display, folder, picture, (QUESTION_YES[0] - 10, QUESTION_YES[1]), True)
    check("the close button asks first", near(colour(asked, picture, QUESTION_YES[0] - 70, QUESTION_YES[1]), BUTTON),
          str(colour(asked, picture, QUESTION_YES[0] - 70, QUESTION_YES[1])))
    check("the game waits while it asks", display.find(GAME, 1, prefix=True) is not None)
    display.xdotool("mousemove", "--sync", *picture.at(*QUESTION_YES), "click", "1")
    check("Evet brings the menu", display.find(MENU, 10) is not None)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--movies", required=True)
    args = ap.parse_args()
    if missing_tool():
        print(f"SKIP: {missing_tool()} is not installed")
        return 77
    # A table of ten scores no game reaches: whatever the child catches on its walk, the game ends with the card.
    full_table = b"".join(b'"Dede",32767\r\n' for _ in range(10))
    with GameRun(args.program, args.movies, "tarvelo-board-", scores=full_table) as run:
        picture = run.open_game()
        if picture is None:
            return 1
        standing = still_child(run.display, run.folder, "standing", picture)
        walk_to_finger(run.display, run.folder, picture, standing)
        end_card(run.display, run.folder, picture)
        leave_game(run.display, run.folder, picture)
        check("the program is still running", run.program.poll() is None)
    return outcome("board")

if __name__ == "__main__":
    sys.exit(main())
