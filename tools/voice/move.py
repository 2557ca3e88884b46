#!/usr/bin/env python3
"""Moves the declarations that names.txt marks "oz::x" into namespace oz and
renames their uses, mechanically, so that the step can be redone on a tree
that has changed since.

Usage: tools/voice/move.py [--names FILE] [--only FILE...] [--skip FILE...] [ROOT]

For each line "old <TAB> oz::new <TAB> declaring file":
- in the declaring file the declaration (found with universal-ctags) is
  wrapped in "namespace oz { ... }" and spelt "new";
- every other use spells "new" where the code already stands in namespace oz,
  and "oz::new" elsewhere (a function defined at file scope becomes
  "void oz::new(...)", which C++ accepts once the header declares it);
- a forward declaration "struct old;" outside namespace oz becomes
  "namespace oz { struct new; }";
- comments say "new"; string literals and #include lines are left alone.
--only restricts the moves to names declared in the given files; --skip
leaves out names declared in, or used by, the given files (for files someone
else is changing: they can be moved later by running again).
Idempotent: a name no longer found is skipped.
"""
import argparse
import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from apply import sources, code_spans  # noqa: E402

IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def read_moves(path):
    moves = []
    for line in Path(path).read_text().splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        f = line.split("\t")
        if len(f) >= 3 and f[1].startswith("oz::"):
            moves.append((f[0], f[1][4:], f[2]))
    return moves


def masked(text):
    """The text with comments and literals blanked (same length), for brace
    counting and scope finding."""
    out = list(text)
    i, n = 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
        elif text[i] in "\"'" and not (text[i] == "'" and i and text[i - 1].isalnum() and i + 1 < n
                                         and text[i + 1].isalnum()):
            j = i + 1
            while j < n and text[j] != text[i] and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
        else:
            i += 1
            continue
        for k in range(i, j):
            if out[k] != "\n":
                out[k] = " "
        i = j
    return "".join(out)


def oz_regions(text):
    """Intervals of the text that stand inside namespace oz."""
    m = masked(text)
    stack, regions = [], []
    opener = re.compile(r"\bnamespace\s+oz(?:::\w+)*\s*\{")
    i = 0
    opens = {mo.end() - 1 for mo in opener.finditer(m)}
    for i, c in enumerate(m):
        if c == "{":
            stack.append((i, i in opens))
        elif c == "}" and stack:
            start, is_oz = stack.pop()
            if is_oz:
                regions.append((start, i))
    return regions


def inside(regions, pos):
    return any(a < pos < b for a, b in regions)


def decl_ranges(root, path, olds):
    """Line ranges (1-based, inclusive) of the global declarations of the
    names in the file."""
    out = subprocess.run(["ctags", "--languages=C++", "--kinds-C++=+p", "--fields=+KzSsne", "-u", "-f", "-", path],
                         cwd=root, capture_output=True, text=True, check=True).stdout
    lines = (root / path).read_text(errors="surrogateescape").split("\n")
    ranges = {}
    for row in out.splitlines():
        head, _, tail = row.partition(';"\t')
        name = head.split("\t")[0]
        fields = dict(p.split(":", 1) for p in tail.split("\t") if ":" in p)
        if name not in olds or any(k in fields for k in ("namespace", "class", "struct", "enum", "union", "function")):
            continue
        if fields.get("kind") in ("member", "local", "parameter", "macro", "enumerator"):
            continue
        start = int(fields["line"])
        if re.match(r"\s*static\b", lines[start - 1]):
            continue  # file-local already: needs no namespace
        end = int(fields.get("end", start))
        # a typedef or a prototype without an end runs to its semicolon
        depth = 0
        k = start - 1
        while k < len(lines):
            s = re.sub(r"//.*", "", lines[k])
            depth += s.count("{") + s.count("(") - s.count("}") - s.count(")")
            if k + 1 >= end and depth <= 0 and s.rstrip().endswith((";", "}")):
                break
            k += 1
        ranges.setdefault(name, []).append((start, k + 1))
    return ranges


def wrap(text, ranges):
    """Wraps the line ranges in namespace oz, merging ranges that only
    blank lines and comments separate."""
    lines = text.split("\n")
    ranges = sorted(set(ranges))
    merged = []
    for a, b in ranges:
        if merged:
            pa, pb = merged[-1]
            gap = lines[pb:a - 1]
            if a <= pb + 1 or all(not g.strip() or g.strip().startswith("//") for g in gap):
                merged[-1] = (pa, max(pb, b))
                continue
        merged.append((a, b))
    for a, b in reversed(merged):
        # a template head and leading comment lines stay with the declaration
        while a > 1 and (lines[a - 2].strip().startswith("//") or lines[a - 2].lstrip().startswith("template")):
            a -= 1
        lines.insert(b, "}  // namespace oz")
        lines.insert(a - 1, "namespace oz {")
    return "\n".join(lines)


def rename(text, table):
    """old -> new inside namespace oz and in comments, old -> oz::new
    elsewhere; forward declarations outside oz get a namespace of their own."""
    if not table:
        return text
    regions = oz_regions(text)
    fwd = re.compile(r"^([ \t]*)(struct|class)[ \t]+(" + "|".join(map(re.escape, table)) + r")[ \t]*;", re.M)

    def fwd_sub(mo):
        if inside(regions, mo.start()):
            return f"{mo.group(1)}{mo.group(2)} {table[mo.group(3)]};"
        return f"{mo.group(1)}namespace oz {{ {mo.group(2)} {table[mo.group(3)]}; }}"
    text = fwd.sub(fwd_sub, text)
    regions = oz_regions(text)
    m = masked(text)
    pat = re.compile(r"\b(" + "|".join(map(re.escape, sorted(table, key=len, reverse=True))) + r")\b")
    out, last = [], 0
    for a, b, ok in code_spans(text):
        if not ok:
            continue
        for mo in pat.finditer(text, a, b):
            s = mo.start()
            new = table[mo.group(1)]
            before = text[max(0, s - 2):s]
            if before.endswith((".", "->")) or (before == "::" and text[max(0, s - 4):s] != "oz::"):
                continue
            if m[s] == " ":  # comment
                rep = new
            elif before == "::" or inside(regions, s):
                rep = new
            else:
                rep = "oz::" + new
            out.append(text[last:s])
            out.append(rep)
            last = mo.end()
    out.append(text[last:])
    text = "".join(out)
    return text


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root", nargs="?", default=str(Path(__file__).resolve().parents[2]))
    ap.add_argument("--names", default=str(Path(__file__).with_name("names.txt")))
    ap.add_argument("--only", nargs="*", default=None)
    ap.add_argument("--skip", nargs="*", default=[])
    args = ap.parse_args()
    root = Path(args.root).resolve()
    moves = read_moves(args.names)
    files = sources(root)
    texts = {f: f.read_text(errors="surrogateescape") for f in files}
    skip = {root / s for s in args.skip}

    def uses(f, old):
        return re.search(rf"\b{re.escape(old)}\b", texts[f]) is not None
    chosen, by_file = {}, {}
    for old, new, decl in moves:
        d = root / decl
        if d not in texts or not uses(d, old):
            continue
        if args.only is not None and decl not in args.only:
            continue
        if any(uses(f, old) for f in skip if f in texts):
            print(f"left for later: {old} (used in a skipped file)")
            continue
        chosen[old] = new
        by_file.setdefault(decl, []).append(old)
    # wrap the declarations first (by line), then rename by scope
    for decl, olds in by_file.items():
        f = root / decl
        found = decl_ranges(root, decl, set(olds))
        missing = [o for o in olds if o not in found]
        for o in missing:
            print(f"no declaration found for {o} in {decl}: left alone")
            del chosen[o]
        rs = [r for o in olds if o in found for r in found[o]]
        texts[f] = wrap(texts[f], rs)
    # names declared inside the new namespace blocks get the bare spelling
    changed = 0
    for f, t in texts.items():
        nt = rename(t, chosen)
        if nt != f.read_text(errors="surrogateescape"):
            f.write_text(nt, errors="surrogateescape")
            changed += 1
    print(f"moved {len(chosen)} names into namespace oz; {changed} files changed")


if __name__ == "__main__":
    main()
