#!/usr/bin/env python3
"""Applies tools/voice/names.txt to the tree: a whole-word rename of C++
identifiers in the project's C++ sources (code and comments, never inside
string or character literals or #include lines). A name declared in a .cpp
file is local to it and is renamed in that file only; a name declared in a
header is renamed wherever it appears.

Usage: tools/voice/apply.py [--dry-run] [--names FILE] [ROOT]

Idempotent: a name already renamed is found no more and is skipped. A line
whose new name is already used elsewhere in the tree while the old one is
still there is refused (it would merge two names) and reported. A new name
of the form "oz::x" moves a declaration into namespace oz: that needs a
person, so such lines are only listed, with the files that use the old name.
"""
import argparse
import re
import subprocess
import sys
from pathlib import Path

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def read_names(path):
    renames, moves = [], []
    for n, line in enumerate(Path(path).read_text().splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) < 2 or not IDENT.fullmatch(fields[0]):
            sys.exit(f"{path}:{n}: expected 'old<TAB>new<TAB>file<TAB>note'")
        old, new = fields[0], fields[1]
        if new.startswith("oz::"):
            moves.append((old, new, fields[2] if len(fields) > 2 else "?"))
        elif IDENT.fullmatch(new):
            decl = fields[2] if len(fields) > 2 else ""
            renames.append((old, new, decl if decl.endswith((".cpp", ".cc")) else None))
        else:
            sys.exit(f"{path}:{n}: the new name {new!r} is not an identifier")
    olds = [o for o, _, _ in renames]
    if len(set(olds)) != len(olds):
        sys.exit(f"{path}: a name is listed twice")
    return renames, moves


def sources(root):
    files = subprocess.run(["git", "ls-files"], cwd=root, capture_output=True, text=True, check=True).stdout
    return [root / f for f in files.splitlines() if f.endswith(SOURCE_SUFFIXES) and (root / f).is_file()]


def code_spans(text):
    """Yields (start, end, rename) spans covering the text: rename is False
    inside string and character literals and on #include lines."""
    i, n, start = 0, len(text), 0
    line_start = True
    while i < n:
        c = text[i]
        if line_start:
            m = re.match(r"[ \t]*#[ \t]*include\b[^\n]*", text[i:])
            if m:
                yield start, i, True
                yield i, i + m.end(), False
                i = start = i + m.end()
                line_start = False
                continue
        line_start = c == "\n"
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            continue
        m = re.match(r'(?:u8|u|U|L)?R"([^()\\ \n]{0,16})\(', text[i:])
        if m and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            close = ")" + m.group(1) + '"'
            j = text.find(close, i + m.end())
            j = n if j < 0 else j + len(close)
            yield start, i, True
            yield i, j, False
            i = start = j
            continue
        if c in "\"'":
            # A digit separator (1'000) is not a literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum() \
                    and re.search(r"\b\d[\w']*$", text[max(0, i - 40):i]):
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            yield start, i, True
            yield i, j, False
            i = start = j
            continue
        i += 1
    yield start, n, True


def rename_text(text, table):
    pattern = re.compile(r"\b(" + "|".join(map(re.escape, sorted(table, key=len, reverse=True))) + r")\b")
    out = []
    for a, b, rename in code_spans(text):
        chunk = text[a:b]
        out.append(pattern.sub(lambda m: table[m.group(1)], chunk) if rename else chunk)
    return "".join(out)


def identifiers(text):
    found = set()
    for a, b, rename in code_spans(text):
        if rename:
            found.update(IDENT.findall(text[a:b]))
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root", nargs="?", default=str(Path(__file__).resolve().parents[2]))
    ap.add_argument("--names", default=None)
    ap.add_argument("--dry-run", action="store_true")
    args = ap.parse_args()
    root = Path(args.root).resolve()
    renames, moves = read_names(args.names or Path(__file__).with_name("names.txt"))
    files = sources(root)
    texts = {f: f.read_text(errors="surrogateescape") for f in files}
    ids = {f: identifiers(t) for f, t in texts.items()}
    present = set().union(*ids.values()) if ids else set()

    # One table for the whole tree, one per file for file-local names.
    tables, refused, applied = {None: {}}, [], 0
    for old, new, local in renames:
        scope = root / local if local else None
        if scope is not None and scope not in texts:
            continue  # the declaring file is gone
        seen = ids[scope] if scope is not None else present
        if old not in seen:
            continue  # already applied, or gone
        if new in seen:
            refused.append((old, new))
            continue
        tables.setdefault(scope, {})[old] = new
        applied += 1
    changed = 0
    for f, t in texts.items():
        table = dict(tables[None])
        table.update(tables.get(f, {}))
        if not table:
            continue
        nt = rename_text(t, table)
        if nt != t:
            changed += 1
            if not args.dry_run:
                f.write_text(nt, errors="surrogateescape")
    print(f"renamed {applied} names in {changed} files"
          f"{' (dry run)' if args.dry_run else ''}; {len(renames) - applied - len(refused)} already done")
    for old, new in refused:
        print(f"refused: {old} -> {new}: {new} is already a name in the tree")
    pending = [(o, n, d) for o, n, d in moves if o in present]
    if pending:
        print(f"{len(pending)} declarations to move into namespace oz by hand:")
        for old, new, decl in pending:
            users = sorted(str(f.relative_to(root)) for f, t in texts.items() if re.search(rf"\b{re.escape(old)}\b", t))
            print(f"  {old} -> {new} ({decl}; used in {len(users)} files)")
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main())
