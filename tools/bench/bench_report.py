"""The figures of run-bench.py as Markdown: every figure with its range, and the CPU states as the README's
Performance section shows them, each beside TuxMath in the same kind of state."""

import statistics

TUX_WATCHING = "TuxMath, arcade game, nobody typing, 20 s (% CPU)"
TUX_TYPING = "TuxMath, arcade game, answers typed, 20 s (% CPU)"
TUX_TYPED16 = "TuxMath, arcade game, 16 keys a second, 20 s (% CPU)"
TUX_HELD = "TuxMath, arcade game, a digit held, 20 s (% CPU)"
ARROW_HELD = "real game from its start, an arrow held, 20 s (% CPU)"
ARROWS16 = "real game from its start, arrows 16 a second, 20 s (% CPU)"


def counterpart(key):
    """The TuxMath figure a CPU figure is set beside: played with keys beside TuxMath played with keys; everything
    else (a game watched, the movie screens) beside TuxMath watched. None for what is not a CPU figure of ours."""
    if "% CPU" not in key or "X server" in key or key.startswith("TuxMath"):
        return None
    if key == ARROWS16 or key == ARROW_HELD or "an arrow held" in key:
        return TUX_TYPED16
    return TUX_TYPING if "arrow keys" in key or "slots" in key else TUX_WATCHING


# The CPU figures of the README's Performance section: one row per state, in this order.
README_STATES = [
    ("story, movie looping", "story, movie looping (% CPU)"),
    ("story, grandfather talking", "story, grandfather talking (% CPU)"),
    ("instructions, girl silent", "instructions, girl silent (% CPU)"),
    ("instructions, girl talking", "instructions, girl talking (% CPU)"),
    ("game from its start, child standing", "real game from its start, child standing, 20 s (% CPU)"),
    ("game from its start, arrow keys", "real game from its start, arrow keys, 20 s (% CPU)"),
    ("game, all 21 slots in play, arrow keys", "game with 21 slots in play, 20 s (% CPU)"),
    ("full screen: story, movie looping", "full screen: story, movie looping (% CPU)"),
    ("full screen: game, all 21 slots in play, arrow keys", "full screen: game with 21 slots in play, 20 s (% CPU)"),
    ("game from its start, an arrow held", ARROW_HELD),
    ("game from its start, arrows 16 a second", ARROWS16),
    ("full screen 1280×1024: game, 21 slots, an arrow held",
     "full screen 1280x1024: game with 21 slots, an arrow held, 20 s (% CPU)"),
    ("full screen 1920×1080: game, 21 slots, an arrow held",
     "full screen 1920x1080: game with 21 slots, an arrow held, 20 s (% CPU)"),
    ("idle on the menu", "idle on the menu (% CPU)"),
    ("TuxMath, arcade game, nobody typing", TUX_WATCHING),
    ("TuxMath, arcade game, answers typed", TUX_TYPING),
    ("TuxMath, arcade game, 16 keys a second", TUX_TYPED16),
    ("TuxMath, arcade game, a digit held", TUX_HELD),
]


def readme_table(results, tux):
    """The states measured, as the README shows them: median CPU % (min to max) and the ratio to TuxMath's median in
    the matching state (watched, or played with keys)."""
    lines = ["| state | CPU (% of one core, median; min–max) | ratio to TuxMath (same kind of state) |",
             "|---|---|---|"]
    for label, key in README_STATES:
        if key not in results:
            continue
        v = results[key]
        median = statistics.median(v)
        against = counterpart(key)
        if against in tux:
            kind = {TUX_TYPING: "typed", TUX_TYPED16: "typed 16 a second"}.get(against, "watched")
            ratio = f"{median / tux[against]:.2f} (÷ {kind})"
        else:
            ratio = "—"
        lines.append(f"| {label} | {median:.1f} ({min(v):.1f}–{max(v):.1f}) | {ratio} |")
    return "\n".join(lines)


def summary(values, fmt="{:.3f}"):
    return " / ".join(fmt.format(v) for v in (min(values), statistics.median(values), max(values)))


def print_report(results, notes, runs):
    """The table of every figure (with the ratio of each CPU state to TuxMath's when TuxMath was measured), the notes,
    then the README's table."""
    tux = {k: statistics.median(results[k]) for k in (TUX_WATCHING, TUX_TYPING, TUX_TYPED16) if k in results}
    print(f"| figure ({runs} runs; min / median / max) | value |" + (" median / TuxMath's |" if tux else ""))
    print("|---|---|" + ("---|" if tux else ""))
    for k, v in results.items():
        ratio = ""
        if tux:
            against = counterpart(k)
            ratio = f" {statistics.median(v) / tux[against]:.2f} |" if against in tux else " |"
        print(f"| {k} | {summary(v)} |{ratio}")
    for n in notes:
        print(f"- {n}")
    print()
    print(readme_table(results, tux))
