#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when a folder of src/ includes a folder it may not use.

The folders are the layers, lowest first (the list below is the one place they are
written down; README "Layout of the source" describes them). A file's folder is the
folder it lies in, relative to src/ (core/page, features/search, view). The rules:

- a folder includes only folders of its own layer or a lower one;
- two folders of one layer never include each other, directly or around a circle;
- a feature folder (features/<name>) never includes another feature folder: features
  meet through the core.

A folder that matches no layer is an error too, so that a new folder is placed in a
layer before it is used. Every broken rule is printed; the exit status is then 1.
"""
import fnmatch
import os
import re
import sys

from check_include_cycles import cycles

# (pattern of folders, layer): lowest first.
LAYERS = [
    ('platform', 1),
    ('core/*', 2),
    ('view', 3),
    ('features/*', 4),
    ('app', 5),
    ('.', 6),  # main.cpp
]
FEATURES = 'features/*'

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of(folder):
    for pattern, layer in LAYERS:
        if fnmatch.fnmatchcase(folder, pattern) and folder.count('/') == pattern.count('/'):
            return layer
    return None


def folder_edges(src):
    """{folder: {included folder: first file that includes it}} over quoted includes
    that name a file under src/."""
    edges = {}
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(root, name)
            folder = os.path.relpath(root, src)
            edges.setdefault(folder, {})
            with open(path, encoding='utf-8', errors='replace') as f:
                for target in INCLUDE.findall(f.read()):
                    if not os.path.isfile(os.path.join(src, target)):
                        continue
                    other = os.path.dirname(target) or '.'
                    if other != folder:
                        edges[folder].setdefault(other, os.path.relpath(path, src))
    return edges


def circles(nodes, edges):
    """Strongly connected sets of more than one folder among nodes."""
    within = {node: {other for other in edges.get(node, {}) if other in nodes} for node in nodes}
    return cycles(within)


def problems(src):
    edges = folder_edges(src)
    found = []
    for folder in sorted(edges):
        if layer_of(folder) is None:
            found.append(f'{folder}/ is in no layer: add it to the list in {os.path.basename(__file__)}')
    for folder in sorted(edges):
        mine = layer_of(folder)
        for other, path in sorted(edges[folder].items()):
            theirs = layer_of(other)
            if mine is None or theirs is None:
                continue
            if theirs > mine:
                found.append(f'{path} includes {other}/, a higher layer ({theirs} > {mine})')
            elif (fnmatch.fnmatchcase(folder, FEATURES) and fnmatch.fnmatchcase(other, FEATURES)):
                found.append(f'{path} includes {other}/: a feature reaches another only through the core')
    for layer in sorted({layer for _, layer in LAYERS}):
        nodes = {f for f in edges if layer_of(f) == layer}
        for circle in circles(nodes, edges):
            found.append('folders of one layer include each other: ' + ', '.join(f + '/' for f in circle))
    return found


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'src')
    found = problems(os.path.normpath(src))
    for line in found:
        print(line)
    if found:
        return 1
    print('layers hold: every include goes to its own layer or a lower one')
    return 0


if __name__ == '__main__':
    sys.exit(main())
