#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The SPDX script on a small tree of its own: each kind of file gets its comment form,
a script's "#!" line stays first, a second run changes nothing, --check finds what lacks
the identifier."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), '..', '..', 'scripts', 'add_spdx.py')
LINE = 'SPDX-License-Identifier: GPL-3.0-or-later'
TREE = {
    'src/a.cpp': '#include "a.h"\n',
    'src/a.h': '#pragma once\n',
    'src/CMakeLists.txt': 'add_library(a)\n',
    'cmake/x.cmake': 'set(X 1)\n',
    'scripts/run.sh': '#!/usr/bin/env bash\necho hi\n',
    'tests/t.py': 'print(1)\n',
    '.ci/run': '#!/bin/sh\ntrue\n',
    'README.md': '# Title\n',
    'resources/data.tsv': 'a\tb\n',
    'build/dev/gen.cpp': 'int x;\n',
}
EXPECTED = {
    'src/a.cpp': f'// {LINE}\n#include "a.h"\n',
    'src/a.h': f'// {LINE}\n#pragma once\n',
    'src/CMakeLists.txt': f'# {LINE}\nadd_library(a)\n',
    'cmake/x.cmake': f'# {LINE}\nset(X 1)\n',
    'scripts/run.sh': f'#!/usr/bin/env bash\n# {LINE}\necho hi\n',
    'tests/t.py': f'# {LINE}\nprint(1)\n',
    '.ci/run': f'#!/bin/sh\n# {LINE}\ntrue\n',
    'README.md': '# Title\n',
    'resources/data.tsv': 'a\tb\n',
    'build/dev/gen.cpp': 'int x;\n',
}


def run(root, *args):
    return subprocess.run([sys.executable, SCRIPT, *args, root], capture_output=True, text=True)


def contents(root):
    out = {}
    for name in TREE:
        with open(os.path.join(root, name)) as f:
            out[name] = f.read()
    return out


class AddSpdx(unittest.TestCase):
    def test_adds_once_and_checks(self):
        with tempfile.TemporaryDirectory() as root:
            for name, text in TREE.items():
                os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                with open(os.path.join(root, name), 'w') as f:
                    f.write(text)
            before = run(root, '--check')
            self.assertEqual(before.returncode, 1)
            self.assertEqual(sorted(before.stdout.split()), sorted(n for n in TREE if EXPECTED[n] != TREE[n]))
            self.assertEqual(contents(root), TREE)  # --check changes nothing
            self.assertEqual(run(root).returncode, 0)
            self.assertEqual(contents(root), EXPECTED)
            again = run(root)
            self.assertEqual((again.returncode, again.stdout), (0, ''))
            self.assertEqual(contents(root), EXPECTED)
            self.assertEqual(run(root, '--check').returncode, 0)


if __name__ == '__main__':
    unittest.main()
