#!/usr/bin/env python3
"""List the knots of one folder: groups of its classes that reach each other through their includes.

A class is a header and its source, taken as one (`ScreenWindow.h` with `ScreenWindow.cpp`); an arrow
runs from a class to each header of the same folder that its header or its source includes, by a quoted
name (`"ScreenWindow.h"`) or by the folder's module path (`<appkit/View.h>` inside `platform/appkit`). A knot is a strongly connected group of two or more classes: any one of them needs all the others,
so none can be read, tested or changed alone. Prints each knot, largest first, with its size:

    python3 tools/include_knots.py platform/screen

Exits non-zero when the largest knot is bigger than --most (default: no limit).
"""

import argparse
import os
import re
import sys

INCLUDE_RE = re.compile(r'^\s*#\s*include\s+["<]([^">]+)\.h[">]', re.M)


def arrows(folder):
    """Each class of the folder, with the classes of the folder it includes."""
    files = [name for name in os.listdir(folder) if name.endswith((".h", ".cpp"))]
    here = os.path.normpath(os.path.abspath(folder))
    classes = {os.path.splitext(name)[0] for name in files}
    reaches = {name: set() for name in classes}
    for name in files:
        owner = os.path.splitext(name)[0]
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            for path in INCLUDE_RE.findall(f.read()):
                place, included = os.path.split(path)
                if place and not here.endswith(os.sep + os.path.normpath(place)):
                    continue
                if included in classes and included != owner:
                    reaches[owner].add(included)
    return reaches


def knots(reaches):
    """Strongly connected groups of two or more classes (Tarjan's algorithm, without recursion)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(reaches):
        if start in index:
            continue
        work = [(start, iter(sorted(reaches[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(reaches[child]))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    found.append(sorted(group))
    return sorted(found, key=lambda group: (-len(group), group))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--most", type=int, default=None, help="fail when a knot has more classes")
    args = parser.parse_args()
    found = knots(arrows(args.folder))
    for group in found:
        print(f"{len(group)}: {' '.join(group)}")
    if not found:
        print("no knot")
    largest = len(found[0]) if found else 0
    return 1 if args.most is not None and largest > args.most else 0


if __name__ == "__main__":
    sys.exit(main())
