#!/usr/bin/env python3
"""Checks that each library of the host layer exports only the names its list gives.

A library's list (<target>_exports.map beside its sources, the linker's version script) names
every export by hand: C names as they are, C++ names as they read demangled, in quotes. This
reads each built library's dynamic symbol table and prints every defined name the list does not
give, and every pattern in a list (a pattern lets any later name of its kind out unseen). It
prints how many names each library exports. Exit status 1 when anything is outside a list.

usage: export_lists.py <library file>=<list file>...
"""
import re
import subprocess
import sys

GLOB = re.compile(r"[*?\[]")


def listed(path):
    """The names a list gives (C names, demangled C++ names) and the patterns it holds."""
    with open(path, encoding="utf-8") as f:
        text = re.sub(r"/\*.*?\*/", "", f.read(), flags=re.S)
    glob = text.split("local:")[0]
    names, patterns = set(), []
    # extern "C++" blocks: quoted names are literal, bare ones are patterns.
    for block in re.findall(r'extern\s+"C\+\+"\s*\{(.*?)\}', glob, flags=re.S):
        quoted = re.findall(r'"([^"]*)"\s*;', block)
        names.update(quoted)
        bare = re.sub(r'"[^"]*"\s*;', "", block).strip()
        patterns += [p.strip() for p in bare.split(";") if p.strip()]
    plain = re.sub(r'extern\s+"C\+\+"\s*\{.*?\}\s*;', "", glob, flags=re.S)
    plain = re.sub(r"^\s*\{|global:", "", plain)
    for entry in (e.strip() for e in plain.split(";")):
        if not entry:
            continue
        if GLOB.search(entry):
            patterns.append(entry)
        else:
            names.add(entry)
    return names, patterns


def exported(library):
    """The library's defined dynamic symbols, C++ names demangled."""
    out = subprocess.run(["nm", "-D", "--defined-only", library], capture_output=True, text=True, check=True).stdout
    raw = [line.split()[-1] for line in out.splitlines() if len(line.split()) == 3]
    mangled = [n for n in raw if n.startswith("_Z")]
    readable = subprocess.run(["c++filt"], input="\n".join(mangled), capture_output=True, text=True,
                              check=True).stdout.splitlines()
    return sorted(set(n for n in raw if not n.startswith("_Z")) | set(readable))


def main(pairs):
    failed = False
    for pair in pairs:
        library, _, path = pair.partition("=")
        names, patterns = listed(path)
        exports = exported(library)
        outside = [n for n in exports if n not in names]
        print(f"{library}: {len(exports)} names exported")
        for p in patterns:
            print(f"  {path}: a pattern, not a name: {p}")
        for n in outside:
            print(f"  exported but not in {path}: {n}")
        failed |= bool(outside or patterns)
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1:]))
