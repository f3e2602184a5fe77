#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The layer check on small trees of its own: each broken rule is reported, a sound
tree passes."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(__file__), '..', '..', 'scripts', 'check_layers.py')


def run(files):
    """Runs the check over a tree of {path: text}; returns (exit status, output)."""
    with tempfile.TemporaryDirectory() as src:
        for path, text in files.items():
            full = os.path.join(src, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, src], capture_output=True, text=True)
        return done.returncode, done.stdout


SOUND = {
    'platform/fd_io.h': '#pragma once\n',
    'core/document/document.h': '#include "platform/fd_io.h"\n',
    'core/session/editor_session.h': '#include "core/document/document.h"\n',
    'view/pane_view.h': '#include "core/session/editor_session.h"\n',
    'features/search/tform2.h': '#include "view/pane_view.h"\n#include <QWidget>\n',
    'features/files/file_commands.h': '#include "core/session/editor_session.h"\n',
    'app/tform1.h': '#include "features/search/tform2.h"\n#include "features/files/file_commands.h"\n',
    'main.cpp': '#include "app/tform1.h"\n',
}


class LayerCheck(unittest.TestCase):
    def test_sound_tree_passes(self):
        status, out = run(SOUND)
        self.assertEqual(status, 0, out)

    def test_broken_rules_are_named(self):
        cases = [
            ('a lower layer includes a higher one',
             {'core/document/document.h': '#include "view/pane_view.h"\n'},
             'core/document/document.h includes view/, a higher layer'),
            ('the core reaches into the main window',
             {'core/session/reporter.cpp': '#include "app/tform1.h"\n'},
             'core/session/reporter.cpp includes app/, a higher layer'),
            ('a feature includes another feature',
             {'features/files/file_commands.cpp': '#include "features/search/tform2.h"\n'},
             'features/files/file_commands.cpp includes features/search/: a feature reaches'),
            ('two core folders include each other',
             {'core/document/document.cpp': '#include "core/session/editor_session.h"\n'},
             'folders of one layer include each other: core/document/, core/session/'),
            ('a folder in no layer',
             {'io/tform6.h': '#include "core/document/document.h"\n'},
             'io/ is in no layer'),
        ]
        for name, extra, expected in cases:
            with self.subTest(name):
                tree = dict(SOUND)
                tree.update(extra)
                status, out = run(tree)
                self.assertEqual(status, 1, out)
                self.assertIn(expected, out)

    def test_system_and_missing_headers_are_no_folders(self):
        tree = dict(SOUND)
        tree['core/page/renderer.cpp'] = '#include "morvanex_version.h"\n#include <QString>\n'
        status, out = run(tree)
        self.assertEqual(status, 0, out)


if __name__ == '__main__':
    unittest.main()
