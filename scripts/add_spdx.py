#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts the licence's SPDX identifier at the top of every source, header, CMake, script
and test file of the tree that lacks it: "// SPDX-License-Identifier: GPL-3.0-or-later"
in C++, the "#" form in CMake, Python and shell (after a "#!" line, which must stay
first). Files that have it are left as they are, so the script can be run again at any
time (after a merge, for example).

Usage: add_spdx.py [--check] [ROOT]
  --check  change nothing; list the files without the identifier and exit 1 if any.
ROOT is the tree's top (default: the folder above this script's)."""
import os
import sys

IDENTIFIER = 'SPDX-License-Identifier: GPL-3.0-or-later'
# Folders of the tree's own files; build trees and the version control's are not.
SKIP_FOLDERS = {'.git', 'build', 'node_modules'}
SLASHES = ('.cpp', '.h', '.h.in', '.hpp', '.cc')
HASHES = ('.py', '.sh', '.cmake')
HASH_NAMES = ('CMakeLists.txt',)


def comment_for(path):
    """The comment leader of a file that must carry the identifier, or None."""
    name = os.path.basename(path)
    if name.endswith(SLASHES):
        return '//'
    if name.endswith(HASHES) or name in HASH_NAMES:
        return '#'
    # A script without an extension (.ci/run): one that starts with "#!".
    if '.' not in name:
        try:
            with open(path, 'rb') as f:
                if f.read(2) == b'#!':
                    return '#'
        except OSError:
            return None
    return None


def files(root):
    for folder, subfolders, names in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders
                               if d not in SKIP_FOLDERS and not d.startswith('build'))
        for name in sorted(names):
            path = os.path.join(folder, name)
            if os.path.islink(path):
                continue
            leader = comment_for(path)
            if leader:
                yield path, leader


def has_identifier(lines):
    return any(IDENTIFIER in line for line in lines[:3])


def add(path, leader):
    """Adds the identifier; True when the file changed."""
    with open(path, encoding='utf-8', newline='') as f:
        text = f.read()
    lines = text.splitlines(keepends=True)
    if has_identifier(lines):
        return False
    line = f'{leader} {IDENTIFIER}\n'
    at = 1 if lines and lines[0].startswith('#!') else 0
    lines.insert(at, line)
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write(''.join(lines))
    return True


def main(argv):
    check = '--check' in argv
    rest = [a for a in argv if a != '--check']
    root = os.path.abspath(rest[0] if rest else os.path.join(os.path.dirname(__file__), '..'))
    missing = []
    for path, leader in files(root):
        if check:
            with open(path, encoding='utf-8', errors='replace') as f:
                if not has_identifier(f.read(4096).splitlines()):
                    missing.append(path)
        elif add(path, leader):
            missing.append(path)
    for path in missing:
        print(os.path.relpath(path, root))
    if check and missing:
        print(f'{len(missing)} files lack "{IDENTIFIER}" near their top; '
              'scripts/add_spdx.py adds it.', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
