#!/usr/bin/env python3
"""Reads a --print-gc-sections link log on stdin and prints the dropped
functions of the five libraries as: mark <TAB> file <TAB> function, where mark
is "test" (tests/ or fuzz/ use it), "design" (the interface documents name it),
"inlined" (library code calls it; every call was inlined) or "delete". Usage: unused_filter.py DESIGN-DIR < link.log"""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
LIBS = ("storage", "crypto", "model", "graphics", "engine")
design = set()
for f in Path(sys.argv[1]).glob("*.md"):
    for m in re.finditer(r"`([^`\n]+)`", f.read_text(errors="replace")):
        design.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", m.group(1)))

pat = re.compile(r"removing unused section '\.text\.([^']+)' in file '.*liboz_(\w+)\.a\(([^)]+)\.o\)'")
found = []
for line in sys.stdin:
    m = pat.search(line)
    # Cold, hot and start-up parts (.text.unlikely.*) follow their function;
    # library templates are instantiated wherever they are used.
    if m and m.group(2) in LIBS and not m.group(1).startswith(("unlikely.", "hot.", "startup.", "exit.")):
        found.append((m.group(1), f"{m.group(2)}/{m.group(3)}"))
if not found:
    sys.exit("no dropped sections found: was the executable linked in this run?")
demangled = subprocess.run(["c++filt"], input="\n".join(s for s, _ in found), capture_output=True,
                           text=True, check=True).stdout.splitlines()
users = {}
def used_outside(name):
    if name not in users:
        r = subprocess.run(["grep", "-rlw", "--include=*.cpp", "--include=*.h", name, "tests", "fuzz"],
                           cwd=ROOT, capture_output=True, text=True)
        users[name] = bool(r.stdout.strip())
    return users[name]
def called_inside(name):
    """True when library code calls the name (its out-of-line copy was
    dropped because every call was inlined): more uses than a declaration
    and a definition."""
    r = subprocess.run(["grep", "-rhow", "--include=*.cpp", "--include=*.h", name.lstrip("~"), *LIBS],
                       cwd=ROOT, capture_output=True, text=True)
    return len(r.stdout.split()) > 2
rows = set()
for (sym, obj), full in zip(found, demangled):
    if re.match(r"^(\w+ )?(std::|__gnu_cxx::)", full) or "_Sp_counted" in full:
        continue
    name = re.sub(r"\(.*$", "", full)            # drop the parameters
    name = re.sub(r"<.*>", "", name)
    short = name.split("::")[-1]
    if "(anonymous namespace)" in full and short in ("operator()",):
        continue
    if not short or not re.fullmatch(r"~?\w+", short):
        continue
    mark = "design" if short in design else "test" if used_outside(short) else \
        "inlined" if called_inside(short) else "delete"
    rows.add((mark, obj, name))
for row in sorted(rows, key=lambda r: ({"delete": 0, "inlined": 1, "test": 2, "design": 3}[r[0]], r[1], r[2])):
    print("\t".join(row))
