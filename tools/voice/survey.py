#!/usr/bin/env python3
"""Draft of names.txt: the names the five libraries declare that do not
follow the house scheme (types PascalCase, functions and variables camelCase,
constants kPascalCase, enumerators PascalCase, helpers in namespace oz), less
the names the interface documents give in backticks, which keep their spelling.

Usage: tools/voice/survey.py [design-dir] > draft.txt
Needs universal-ctags. The output is a draft with suggested new names; a
person reviews it into names.txt.
"""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
LIBS = ["storage", "crypto", "model", "graphics", "engine"]
SCOPE_KEYS = ("namespace", "class", "struct", "enum", "union", "function")
TYPE_KINDS = ("struct", "class", "union", "typedef", "enum", "alias")
FUNC_KINDS = ("function", "prototype")


def design_names(design_dir):
    names = set()
    for f in Path(design_dir).glob("*.md"):
        for m in re.finditer(r"`([^`\n]+)`", f.read_text(errors="replace")):
            names.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", m.group(1)))
    return names


def tags():
    out = subprocess.run(
        ["ctags", "-R", "--languages=C++", "--kinds-C++=+p", "--fields=+KzSsne", "-u", "-f", "-", *LIBS],
        cwd=ROOT, capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if line.startswith("!"):
            continue
        head, _, tail = line.partition(';"\t')
        name, path = head.split("\t")[:2]
        fields = dict(p.split(":", 1) for p in tail.split("\t") if ":" in p)
        scope = next((fields[k] for k in SCOPE_KEYS if k in fields), "")
        yield name, path, fields.get("kind", ""), scope


PASCAL = re.compile(r"^[A-Z][A-Za-z0-9]*$")
CAMEL = re.compile(r"^[a-z][A-Za-z0-9]*$")
CONST = re.compile(r"^k[A-Z][A-Za-z0-9]*$")


def words(name):
    name = re.sub(r"^oz_?(?=[A-Z_])", "", name)
    parts = []
    for chunk in name.split("_"):
        parts += re.findall(r"[A-Z]+(?![a-z])|[A-Z]?[a-z]+|[0-9]+|[A-Z]", chunk)
    return [p for p in parts if p]


def camel(name):
    w = words(name)
    return (w[0].lower() + "".join(x[:1].upper() + x[1:].lower() for x in w[1:])) if w else name


def pascal(name):
    return "".join(x[:1].upper() + x[1:].lower() for x in words(name))


def suggest(kind, name, scope):
    if kind in TYPE_KINDS:
        return pascal(name)
    if kind in FUNC_KINDS:
        return camel(name)
    if kind == "enumerator" or (kind == "variable" and name.isupper()):
        return ("k" if kind == "variable" or scope.endswith("__anon") else "") + pascal(name)
    return camel(name)


def problem(kind, name, scope):
    """Why the name breaks the scheme, or None."""
    inside_oz = scope == "oz" or scope.startswith("oz::")
    file_local = "__anon" in scope
    member = kind in ("member",) or (scope and not scope.startswith("oz") and not file_local)
    if kind in TYPE_KINDS and not PASCAL.match(name):
        return "type"
    if kind in FUNC_KINDS and not (CAMEL.match(name) or name.startswith(("~", "operator"))):
        return "function"
    if kind == "enumerator" and not (PASCAL.match(name) or CONST.match(name)):
        return "enumerator"
    if kind == "variable" and not (CAMEL.match(name) or CONST.match(name)):
        return "constant"
    if kind in TYPE_KINDS + FUNC_KINDS and not (inside_oz or file_local or member):
        return "namespace"
    return None


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: survey.py DOCS-DIR (the interface documents whose backticked names keep their spelling)")
    design = sys.argv[1]
    keep = design_names(design)
    found = {}
    for name, path, kind, scope in tags():
        if kind in ("member", "local", "parameter", "header", "namespace", "macro") or "__anon" in name:
            continue
        if scope.split("::")[-1] == name.lstrip("~"):  # constructors, destructors
            continue
        if name in keep:
            continue
        why = problem(kind, name, scope)
        if not why:
            continue
        if name not in found or (path.endswith(".h") and not found[name][1].endswith(".h")):
            found[name] = (why, path, kind, scope)
    for name in sorted(found, key=str.lower):
        why, path, kind, scope = found[name]
        new = "oz::" + name if why == "namespace" else suggest(kind, name, scope)
        print(f"{name}\t{new}\t{path}\t{why}")


if __name__ == "__main__":
    main()
