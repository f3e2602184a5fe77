#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when the sources under src/ include each other in a circle.

A header and its source file are one unit (src/features/devices/tform5.h and
src/features/devices/tform5.cpp are "features/devices/tform5"): a unit depends on every unit whose header one of its files includes with
a quoted include. Any strongly connected set of more than one unit is a cycle; each is
printed with one path around it, and the exit status is 1.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def units(src):
    found = {}
    for folder, _, names in os.walk(src):
        for name in names:
            stem, ext = os.path.splitext(name)
            if ext not in ('.h', '.cpp'):
                continue
            path = os.path.join(folder, name)
            unit = os.path.relpath(os.path.join(folder, stem), src)
            found.setdefault(unit, []).append(path)
    return found


def graph(src):
    members = units(src)
    edges = {unit: set() for unit in members}
    for unit, paths in members.items():
        for path in paths:
            with open(path, encoding='utf-8', errors='replace') as f:
                for target in INCLUDE.findall(f.read()):
                    other = os.path.splitext(target)[0]
                    if other in members and other != unit:
                        edges[unit].add(other)
    return edges


def cycles(edges):
    # Tarjan's strongly connected components, iteratively.
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = 0
    for root in sorted(edges):
        if root in index:
            continue
        work = [(root, iter(sorted(edges[root])))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    result.append(sorted(component))
    return result


def path_around(edges, component):
    # A shortest way from the first unit back to itself inside the component.
    members = set(component)
    start = component[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for child in sorted(edges[node]):
            if child == start:
                way = [node]
                while previous[way[-1]] is not None:
                    way.append(previous[way[-1]])
                return list(reversed(way)) + [start]
            if child in members and child not in previous:
                previous[child] = node
                queue.append(child)
    return component


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'src')
    edges = graph(os.path.abspath(src))
    found = cycles(edges)
    for component in found:
        print('include cycle among %d units: %s' % (len(component), ' -> '.join(path_around(edges, component))))
    if found:
        return 1
    print('no include cycle among %d units of %s' % (len(edges), os.path.normpath(src)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
