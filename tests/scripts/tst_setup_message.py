#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The set-up scripts' message to a user who is not root: the command as root runs it,
the sudo form only where sudo is installed, and the run command asks only for what
building and running need."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
COMMON = os.path.join(ROOT, 'scripts', 'common.sh')
MISSING = 'morvanex-test-no-such-package'


def as_user(command, path):
    """Runs a bash command as a user who is not root (nobody, when the test runs as root)."""
    env = {'PATH': path, 'HOME': '/nonexistent', 'LC_ALL': 'C.UTF-8'}
    argv = [shutil.which('bash'), '-c', command]
    if os.geteuid() == 0:
        setpriv = shutil.which('setpriv')
        if not setpriv:
            raise unittest.SkipTest('setpriv (util-linux) is needed to run as another user')
        argv = [setpriv, '--reuid=nobody', '--regid=nogroup', '--clear-groups'] + argv
    return subprocess.run(argv, capture_output=True, text=True, env=env, cwd='/')


class SetupMessage(unittest.TestCase):
    def ensure(self, path):
        return as_user(f'source "{COMMON}"; MORVANEX_PACKAGES=(bash {MISSING}); ensure_packages', path)

    def test_root_form_without_sudo(self):
        with tempfile.TemporaryDirectory() as tools:
            os.chmod(tools, 0o755)
            for tool in ('dpkg-query', 'grep', 'id', 'dirname'):
                os.symlink(shutil.which(tool), os.path.join(tools, tool))
            done = self.ensure(tools)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn(f'as root:  apt-get install {MISSING}\n', done.stderr)
        self.assertNotIn('sudo', done.stderr)
        self.assertNotIn('bash ', done.stderr.split('as root:')[1])  # installed: not asked for

    def test_sudo_form_where_sudo_exists(self):
        with tempfile.TemporaryDirectory() as tools:
            os.chmod(tools, 0o755)
            for tool in ('dpkg-query', 'grep', 'id', 'dirname'):
                os.symlink(shutil.which(tool), os.path.join(tools, tool))
            sudo = os.path.join(tools, 'sudo')
            with open(sudo, 'w') as f:
                f.write('#!/bin/sh\nexit 1\n')
            os.chmod(sudo, 0o755)
            done = self.ensure(tools)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn(f'as root:  apt-get install {MISSING}\n', done.stderr)
        self.assertIn(f'sudo apt-get install {MISSING}\n', done.stderr)

    def test_run_command_needs_no_test_tools(self):
        listed = subprocess.run(['bash', '-c', f'source "{COMMON}"; echo "${{MORVANEX_PACKAGES[*]}}"; '
                                 'echo "${MORVANEX_TEST_PACKAGES[*]}"'],
                                capture_output=True, text=True, check=True).stdout.split('\n')
        run, test = listed[0].split(), listed[1].split()
        for tool in ('lintian', 'appstream', 'xvfb', 'openbox', 'e2fsprogs'):
            self.assertNotIn(tool, run)
            self.assertIn(tool, test)
        for need in ('g++', 'cmake', 'qt6-base-dev', 'fonts-liberation'):
            self.assertIn(need, run)
        with open(os.path.join(ROOT, 'scripts', 'run.sh')) as f:
            self.assertIn('ensure_packages MORVANEX_PACKAGES\n', f.read())


if __name__ == '__main__':
    unittest.main()
