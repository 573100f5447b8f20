#!/usr/bin/env python3
"""The engine knows no game: nothing in src/ui or src/media includes a header of the game, score or screen code, and
no engine library links one of their libraries. The engine is reused by every screen; a dependency the other way
would tie it to one game's data and make the layers build in a circle.

usage: layers_test.py SRC_DIR
"""
import pathlib
import re
import sys

ENGINE = ("ui", "media")
GAME = ("game", "scores", "screens")

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
LIBRARY = re.compile(r"\badd_library\s*\(\s*([A-Za-z0-9_.+-]+)")
LINKS = re.compile(r"\btarget_link_libraries\s*\(([^)]*)\)", re.S)
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inc")


def main() -> int:
    src = pathlib.Path(sys.argv[1]).resolve()
    game_dirs = [src / d for d in GAME]
    engine_dirs = [src / d for d in ENGINE]
    game_files = {p.name for d in game_dirs for p in d.rglob("*") if p.suffix in SOURCES}
    faults = []

    def in_game(path: pathlib.Path) -> bool:
        return any(path.is_relative_to(d) for d in game_dirs)

    for f in sorted(p for d in engine_dirs for p in d.rglob("*") if p.suffix in SOURCES):
        for n, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(1)
            found = next((c.resolve() for c in (f.parent / name, src / name) if c.exists()), None)
            # A bare name that only the game side has would be found through an include path of a linked library.
            if (found and in_game(found)) or (found is None and pathlib.Path(name).name in game_files):
                faults.append(f"{f.relative_to(src)}:{n}: includes {name}")

    game_libraries = set()
    for d in game_dirs:
        for cm in d.rglob("CMakeLists.txt"):
            game_libraries.update(LIBRARY.findall(cm.read_text(encoding="utf-8")))
    for d in engine_dirs:
        for cm in sorted(d.rglob("CMakeLists.txt")):
            for call in LINKS.findall(cm.read_text(encoding="utf-8")):
                for word in call.split():
                    if word in game_libraries:
                        faults.append(f"{cm.relative_to(src)}: links {word}")

    if not game_libraries:
        faults.append("no library found under " + ", ".join(GAME))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
