#!/usr/bin/env python3
"""Fails when a lower room of the source tree includes a higher one.

Rooms are listed lowest first; a file may include its own room and the rooms below it. The
includes that run up today are listed in tools/layering-debt.txt, one "file -> include" a line:
the check names every other one, and every line of that list that no longer holds, so the list
only ever shrinks. Run from anywhere: python3 tools/check-layers.py [--root DIR].
"""
import argparse
import os
import re
import sys

# Lowest first. A file belongs to the longest room its path starts with; FILE_ROOMS places a
# file its folder does not (the framework's start-up is built with the core, not with base).
ROOMS = [
    "resources",
    "platform/base",
    "platform/unicode",
    "platform/os",
    "platform/text",
    "platform/gfx",
    "platform/net",
    "platform/shell",
    "web",
    "directui/core/base",
    "directui/core/drawing",
    "directui/core",
    "directui/controls",
    "app/settings",
    "app/search",
    "app/query",
    "app/journal",
    "app/pages",
    "app/keywords",
    "app/window",
    "app/startup",
    "app/cli",
    "app",
]
FILE_ROOMS = {"directui/core/base/framework_init.cpp": "directui/core"}
SOURCE_FOLDERS = ["resources", "platform", "web", "directui", "app"]
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def room_of(path):
    if path in FILE_ROOMS:
        return FILE_ROOMS[path]
    best = None
    for room in ROOMS:
        if path.startswith(room + "/") and (best is None or len(room) > len(best)):
            best = room
    return best


def upward_includes(root):
    """(file, line number, include, its room, the included room) for every include that runs up."""
    rank = {room: i for i, room in enumerate(ROOMS)}
    found = []
    for folder in SOURCE_FOLDERS:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root)
                own = room_of(path)
                if own is None:
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = room_of(match.group(1))
                        if target is not None and rank[target] > rank[own]:
                            found.append((path, number, match.group(1), own, target))
    return found


def read_debt(path):
    debt = set()
    if not os.path.exists(path):
        return debt
    with open(path, encoding="utf-8") as text:
        for line in text:
            line = line.split("#", 1)[0].strip()
            if line:
                source, _, target = line.partition(" -> ")
                debt.add((source.strip(), target.strip()))
    return debt


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--debt", help="the list of known upward includes "
                        "(default: ROOT/tools/layering-debt.txt)")
    options = parser.parse_args()
    root = os.path.abspath(options.root)
    debt_file = options.debt or os.path.join(root, "tools", "layering-debt.txt")
    debt = read_debt(debt_file)
    found = upward_includes(root)
    problems = []
    for path, number, include, own, target in found:
        if (path, include) not in debt:
            problems.append("%s:%d: includes %s: %s is below %s" % (path, number, include, own,
                                                                    target))
    still = {(path, include) for path, _, include, _, _ in found}
    for source, target in sorted(debt - still):
        problems.append("%s: no longer includes %s upward; remove its line from %s"
                        % (source, target, os.path.relpath(debt_file, root)))
    for problem in problems:
        print("check-layers: " + problem, file=sys.stderr)
    print("check-layers: %d upward include(s) known, %d problem(s)" % (len(still & debt),
                                                                        len(problems)),
          file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
