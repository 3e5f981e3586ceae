#!/usr/bin/env python3
"""Finds files compiled in one unit that define the same name of their own.

A name a file keeps to itself (in an anonymous namespace, or static at file scope) is seen by
the files after it in a unit. Where two define it alike the unit fails to compile; where they
define it with other parameters one file's call may silently take the other's helper. This
reads the build tree's unit files (Unity/unity_*.cxx), lists each member's own names, and prints
every later member that shares one with an earlier member of its unit: such a file belongs in
tools/lib/compiled-alone.txt. Exit status 1 when there is any.

usage: unity_clashes.py <build tree> <source tree>
"""
import os
import re
import sys

KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "static_assert",
            "catch", "operator", "new", "delete", "throw", "noexcept", "const", "constexpr", "inline",
            "static", "struct", "class", "enum", "union", "using", "typedef", "template", "typename",
            "auto", "void", "int", "bool", "char", "long", "short", "unsigned", "signed", "double",
            "float", "extern", "volatile", "mutable", "explicit", "virtual", "friend", "thread_local"}
TYPE = re.compile(r"^\s*(?:template\s*<[^>]*>\s*)?(?:struct|class|union|enum(?:\s+class)?)\s+(\w+)")
ALIAS = re.compile(r"^\s*using\s+(\w+)\s*=")
TYPEDEF = re.compile(r"^\s*typedef\b.*?\b(\w+)\s*;")
CALLABLE = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
MACRO = re.compile(r"[A-Z][A-Z0-9_]*")
VARIABLE = re.compile(r"\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*(?:=|\{|;)")


def strip_text(source):
    """The source without comments, string and character literals, and preprocessor lines."""
    source = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), source, flags=re.S)
    source = re.sub(r"//[^\n]*", "", source)
    source = re.sub(r'R"(\w*)\((?:.|\n)*?\)\1"', lambda m: "\n" * m.group(0).count("\n"), source)
    source = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', source)
    source = re.sub(r"'(?:\\.|[^'\\\n])*'", "''", source)
    return "\n".join("" if line.lstrip().startswith("#") else line for line in source.split("\n"))


def declared_name(statement):
    for pattern in (TYPE, ALIAS, TYPEDEF):
        match = pattern.match(statement)
        if match:
            return match.group(1)
    head = statement.split("{", 1)[0] if "(" not in statement.split("{", 1)[0] else statement
    for match in CALLABLE.finditer(head):
        if match.group(1) not in KEYWORDS:
            # A macro's use (TEST_F(...) {) defines whatever the macro makes, seen by the compiler.
            return None if MACRO.fullmatch(match.group(1)) else match.group(1)
    for match in VARIABLE.finditer(statement):
        if match.group(1) not in KEYWORDS:
            return match.group(1)
    return None


def own_names(path):
    """Names a file defines in an anonymous namespace or as static at file scope."""
    text = strip_text(open(path, encoding="utf-8", errors="replace").read())
    names = set()
    depth = 0
    # The depth of each open anonymous namespace, and of each named namespace.
    anonymous = []
    namespaces = []
    # The named namespaces around: a name of one file's is another's only within the same ones.
    path = []
    statement = ""
    i = 0
    while i < len(text):
        ch = text[i]
        at_scope = depth == len(namespaces) + len(anonymous)
        if ch == "{":
            opening = statement.strip()
            if at_scope and re.fullmatch(r"namespace", opening):
                anonymous.append(depth)
                statement = ""
            elif at_scope and re.fullmatch(r"(inline\s+)?namespace\s+[\w:]+", opening):
                namespaces.append(depth)
                path.append(opening.split()[-1])
                statement = ""
            else:
                if at_scope and opening:
                    record(opening, anonymous, path, names)
                statement = "" if at_scope else statement
            depth += 1
        elif ch == "}":
            depth -= 1
            if anonymous and anonymous[-1] == depth:
                anonymous.pop()
            elif namespaces and namespaces[-1] == depth:
                namespaces.pop()
                path.pop()
            statement = ""
        elif ch == ";" and at_scope:
            record(statement.strip(), anonymous, path, names)
            statement = ""
        elif at_scope:
            statement += ch
        i += 1
    return names


def record(statement, anonymous, path, names):
    if not statement:
        return
    inside = bool(anonymous) or re.match(r"^(?:\[\[[^\]]*\]\]\s*)?static\b", statement)
    # A namespace's alias may be made again alike; a using-directive defines nothing.
    if not inside or re.match(r"(using\s+)?namespace\b|extern\b", statement):
        return
    name = declared_name(statement)
    if name:
        names.add("::".join(path + [name]))


def units(build):
    # A unit that was regrouped stays in the tree until it is cleaned: only those the build
    # compiles count.
    ninja = os.path.join(build, "build.ninja")
    used = set(re.findall(r"\S*/Unity/unity_\S*\.cxx", open(ninja).read())) if os.path.exists(ninja) else None
    for folder, _, files in os.walk(build):
        if os.path.basename(folder) != "Unity":
            continue
        for name in sorted(files):
            path = os.path.join(folder, name)
            if re.match(r"unity_.*\.cxx$", name) and (used is None or path in used):
                members = re.findall(r'#include "([^"]+)"', open(path).read())
                yield path, members


def main():
    build, source = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    clashes = []
    for unit, members in units(build):
        seen = {}
        for member in members:
            names = own_names(member)
            shared = sorted(n for n in names if n in seen)
            if shared:
                relative = os.path.relpath(member, source)
                clashes.append((relative, shared, os.path.relpath(seen[shared[0]], source)))
            for n in names:
                seen.setdefault(n, member)
    for relative, shared, first in sorted(set((a, tuple(b), c) for a, b, c in clashes)):
        print(f"{relative}: {', '.join(shared)} (also in {first})")
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())
