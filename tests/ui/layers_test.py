#!/usr/bin/env python3
"""The engine knows no game: nothing in src/ui or src/media includes a header of the game, score or screen code, no
engine library links one of their libraries or the game's art (pictures, fonts), and no text in the engine's code
names one of the game's screens, pictures or font files. The engine is reused by every screen; a dependency the
other way would tie it to one game's data and make the layers build in a circle.
The game, score and screen code has no widget code either: none of its files includes a Qt widget or painting header
(QWidget, QPainter, QLabel, QMessageBox, QtWidgets, ...): a screen works through the control model, and what it
needs of Qt's widgets is a member the model lacks.

usage: layers_test.py SRC_DIR [INCLUDE_DIR...]
  The game's art is found in SRC_DIR/../assets; every header of an INCLUDE_DIR named QtWidgets counts as a widget
  header, beside those named below.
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
ART_LIBRARY = re.compile(r"\b(?:qt_)?add_library\s*\(\s*([A-Za-z0-9_.+-]+)")
SCREEN_NAME = re.compile(r'"(frm[A-Z][A-Za-z0-9_]*)"')
# Widget and painting headers, whether or not Qt's QtWidgets folder is given.
WIDGET_HEADERS = {"QtWidgets", "QWidget", "QPainter", "QPaintEvent", "QPaintDevice", "QLabel", "QPushButton",
                  "QDialog", "QMessageBox", "QInputDialog", "QLineEdit", "QApplication", "QMainWindow", "QLayout",
                  "QVBoxLayout", "QHBoxLayout", "QGridLayout", "QFileDialog", "QGraphicsView", "QGraphicsScene"}
CODE_TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'', re.S)


def string_literals(text):
    """The string literals of C++ source, comments left out, each with its line number."""
    for m in CODE_TOKEN.finditer(text):
        if m.group().startswith('"'):
            yield text.count("\n", 0, m.start()) + 1, m.group()[1:-1]


def game_names(src, assets, game_dirs):
    """What only the game may name: its screens (as the game's code names them), its pictures ("game/metal") and
    its font files."""
    screens = set()
    for d in game_dirs:
        for f in d.rglob("*"):
            if f.suffix in SOURCES:
                screens.update(SCREEN_NAME.findall(f.read_text(encoding="utf-8")))
    pictures = {str(p.relative_to(assets / "pictures").with_suffix(""))
                for p in (assets / "pictures").rglob("*.svg")}
    fonts = {p.name for p in assets.rglob("*") if p.suffix in (".ttf", ".otf")}
    cmake = (assets / "pictures" / "CMakeLists.txt").read_text(encoding="utf-8")
    fonts.update(re.findall(r"[A-Za-z0-9_-]+\.(?:ttf|otf)", cmake))
    return screens, pictures, fonts


def widget_headers(include_dirs):
    """The names of widget headers, folded to lower case without ".h" (Qt ships both QWidget and qwidget.h)."""
    names = set(WIDGET_HEADERS)
    for d in map(pathlib.Path, include_dirs):
        if d.name == "QtWidgets" and d.is_dir():
            names.update(f.name for f in d.iterdir() if f.name.startswith("Q"))
    return {n.lower().removesuffix(".h") for n in names}


def includes(dirs):
    """(file, line number, included name) of each include in the sources under `dirs`."""
    for f in sorted(p for d in dirs for p in d.rglob("*") if p.suffix in SOURCES):
        for n, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if m:
                yield f, n, m.group(1)


def widget_includes(game_dirs, src, widgets):
    """Each include of a widget header in the game's, scores' and screens' code."""
    for f, n, name in includes(game_dirs):
        if name.startswith("QtWidgets/") or name.rsplit("/", 1)[-1].lower().removesuffix(".h") in widgets:
            yield f"{f.relative_to(src)}:{n}: includes the widget header {name}"


def main() -> int:
    src = pathlib.Path(sys.argv[1]).resolve()
    game_dirs = [src / d for d in GAME]
    engine_dirs = [src / d for d in ENGINE]
    game_files = {p.name for d in game_dirs for p in d.rglob("*") if p.suffix in SOURCES}
    faults = []

    def in_game(path: pathlib.Path) -> bool:
        return any(path.is_relative_to(d) for d in game_dirs)

    for f, n, name in includes(engine_dirs):
        found = next((c.resolve() for c in (f.parent / name, src / name) if c.exists()), None)
        # A bare name that only the game side has would be found through an include path of a linked library.
        if (found and in_game(found)) or (found is None and pathlib.Path(name).name in game_files):
            faults.append(f"{f.relative_to(src)}:{n}: includes {name}")

    game_libraries = set()
    for d in game_dirs:
        for cm in d.rglob("CMakeLists.txt"):
            game_libraries.update(LIBRARY.findall(cm.read_text(encoding="utf-8")))
    art_libraries = set()
    for cm in (src.parent / "assets").rglob("CMakeLists.txt"):
        art_libraries.update(ART_LIBRARY.findall(cm.read_text(encoding="utf-8")))
    for d in engine_dirs:
        for cm in sorted(d.rglob("CMakeLists.txt")):
            for call in LINKS.findall(cm.read_text(encoding="utf-8")):
                for word in call.split():
                    if word in game_libraries:
                        faults.append(f"{cm.relative_to(src)}: links {word}")
                    if word in art_libraries:
                        faults.append(f"{cm.relative_to(src)}: links the game's art {word}")

    screens, pictures, fonts = game_names(src, src.parent / "assets", game_dirs)
    for f in sorted(p for d in engine_dirs for p in d.rglob("*") if p.suffix in SOURCES):
        for n, text in string_literals(f.read_text(encoding="utf-8")):
            named = [w for w in re.findall(r"[A-Za-z0-9_]+", text) if w in screens]
            named += [p for p in pictures if p in text] + [x for x in fonts if x in text]
            if named:
                faults.append(f"{f.relative_to(src)}:{n}: names the game's {', '.join(sorted(set(named)))}")

    faults.extend(widget_includes(game_dirs, src, widget_headers(sys.argv[2:])))

    if not game_libraries:
        faults.append("no library found under " + ", ".join(GAME))
    if not art_libraries or not screens or not pictures or not fonts:
        faults.append("the game's art libraries, screens, pictures or fonts were not found")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
