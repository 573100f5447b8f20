#!/usr/bin/env python3
"""Files and functions stay small enough to read whole: no source file under src/, tools/ or tests/ is longer than
600 lines, and no function there (C++ or Python) longer than 60. Tables do not count: the lines inside
a data initialiser (a braced list, however long) are left out of a function's length, and a function whose body is
one switch that only maps values to values is a table as a whole.

usage: sizes_test.py REPO_DIR
"""
import ast
import pathlib
import re
import sys

MAX_FILE_LINES = 600
MAX_FUNCTION_LINES = 60
DIRS = ("src", "tools", "tests")
CPP = (".cpp", ".h", ".hpp", ".cc")
SOURCES = CPP + (".py", ".sh", ".cmake")

# Comments, strings, characters and preprocessor lines, blanked (their line breaks kept) before braces are counted.
TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(]*)\(.*?\)\1"|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\''
                   r'|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*', re.S | re.M)
SCOPE = re.compile(r"^\s*(?:template\s*<[^{]*>\s*)?(?:namespace|class|struct|union|enum|extern)\b")
BLOCK_WORDS = {"else", "do", "try", "const", "mutable", "noexcept", "override", "final"}
# The lines of a switch that only maps values.
TABLE_LINE = re.compile(r"^\s*(switch\s*\(.*\)\s*\{|case\b.*:|default\s*:|return\b[^;]*;|\{|\}|)\s*$")


def blank(m):
    return re.sub(r"[^\n]", " ", m.group())


def cpp_functions(text):
    """(first line, last line, name, lines that count) of each function body at namespace or class scope."""
    code = TOKEN.sub(blank, text)
    line_of = [0] * (len(code) + 1)
    n = 1
    for i, c in enumerate(code):
        line_of[i] = n
        n += c == "\n"
    stack = []  # (kind, index of the brace)
    head_start = 0
    inits = []  # (open line, close line) of the braced lists inside functions
    found = []
    for i, c in enumerate(code):
        top = stack[-1][0] if stack else "scope"
        if c == ";" and top == "scope":
            head_start = i + 1
        elif c == "{":
            if top == "scope":
                head = code[head_start:i]
                if SCOPE.match(head):
                    kind = "scope"
                elif "(" in head and not re.search(r"=\s*$", head.split("(")[0]) and not re.match(
                        r"\s*\w[\w:<>, ]*\s+\w+\s*=", head):
                    kind = "function"
                else:
                    kind = "data"
                stack.append((kind, head_start + len(head) - len(head.lstrip())))
                head_start = i + 1
            elif top in ("init", "data"):
                stack.append(("init-inner", i))
            else:
                before = code[:i].rstrip()
                word = re.search(r"(\w+)$", before)
                init = before.endswith(("=", ",", "(", "{")) or (word and word.group(1) not in BLOCK_WORDS)
                stack.append(("init" if init else "block", i))
        elif c == "}" and stack:
            kind, start = stack.pop()
            if kind == "init":
                inits.append((line_of[start], line_of[i]))
            if kind == "function":
                after = code[i + 1:].lstrip()[:1]
                if (not stack or stack[-1][0] == "scope") and after in (",", "{"):
                    continue  # a member initialised with braces: the body follows
                first, last = line_of[start], line_of[i]
                inside = {ln for a, b in inits if first <= a and b <= last for ln in range(a + 1, b + 1)}
                name = re.findall(r"([~\w:]+)\s*\(", code[start:code.index("{", start)])
                found.append((first, last, name[0] if name else "?", last - first + 1 - len(inside)))
            if not stack or stack[-1][0] == "scope":
                head_start = i + 1
    return found


def is_switch_table(lines):
    body = lines[1:-1]
    return any("switch" in line for line in body) and all(TABLE_LINE.match(line) for line in body)


def main() -> int:
    repo = pathlib.Path(sys.argv[1]).resolve()
    faults = []
    for d in DIRS:
        for f in sorted((repo / d).rglob("*")):
            if f.suffix in SOURCES or f.name == "CMakeLists.txt":
                n = len(f.read_text(encoding="utf-8").splitlines())
                if n > MAX_FILE_LINES:
                    faults.append(f"{f.relative_to(repo)}: {n} lines (at most {MAX_FILE_LINES})")
    for d in DIRS:
        for f in sorted((repo / d).rglob("*")):
            if f.suffix in CPP:
                text = f.read_text(encoding="utf-8")
                lines = TOKEN.sub(blank, text).splitlines()
                for first, last, name, n in cpp_functions(text):
                    if n > MAX_FUNCTION_LINES and not is_switch_table(lines[first - 1:last]):
                        faults.append(f"{f.relative_to(repo)}:{first}: {name} has {n} lines")
            elif f.suffix == ".py":
                for node in ast.walk(ast.parse(f.read_text(encoding="utf-8"))):
                    if isinstance(node, (ast.FunctionDef, ast.AsyncFunctionDef)):
                        n = node.end_lineno - node.lineno + 1
                        if n > MAX_FUNCTION_LINES:
                            faults.append(f"{f.relative_to(repo)}:{node.lineno}: {node.name} has {n} lines")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
