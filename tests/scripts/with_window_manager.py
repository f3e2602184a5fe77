#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a test program on a display of its own under a real window manager: Xvfb on the
first free display, openbox on it, then the program with QT_QPA_PLATFORM=xcb. Exits with
77 (skipped, with the reason printed) when Xvfb or openbox is missing or does not start.
Nothing is slept: Xvfb says its display number on a pipe once it listens, and openbox
runs its start-up command (a write to a named pipe of ours) once it manages the screen.
Usage: with_window_manager.py PROGRAM [ARGS...]"""
import os
import select
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77


def skip(reason):
    print('SKIP: ' + reason, flush=True)
    sys.exit(SKIPPED)


def read_line(fd, seconds):
    data = b''
    while not data.endswith(b'\n'):
        ready, _, _ = select.select([fd], [], [], seconds)
        if not ready:
            return None
        chunk = os.read(fd, 64)
        if not chunk:
            return None
        data += chunk
    return data.decode().strip()


def main():
    xvfb, openbox = shutil.which('Xvfb'), shutil.which('openbox')
    if not xvfb:
        skip('Xvfb is not installed (Debian package xvfb; scripts/test.sh installs it)')
    if not openbox:
        skip('openbox is not installed (Debian package openbox; scripts/test.sh installs it)')
    with tempfile.TemporaryDirectory(prefix='morvanex-wm-') as home:
        display_read, display_write = os.pipe()
        server = subprocess.Popen([xvfb, '-displayfd', str(display_write), '-screen', '0', '1280x1024x24',
                                   '-nolisten', 'tcp', '-nolisten', 'unix', '-noreset'],
                                  pass_fds=[display_write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(display_write)
        manager = None
        try:
            number = read_line(display_read, 30)
            if not number:
                skip('Xvfb did not start')
            env = dict(os.environ, DISPLAY=':' + number, HOME=home, XDG_CONFIG_HOME=os.path.join(home, 'config'),
                       XDG_CACHE_HOME=os.path.join(home, 'cache'), QT_QPA_PLATFORM='xcb')
            env.pop('WAYLAND_DISPLAY', None)
            # libxkbcommon-x11 hands strndup a keymap name that is not terminated within its
            # length, which AddressSanitizer's strict string checks take for an overflow: the
            # X11 platform runs without those checks (the program's own strings keep them in
            # every other test).
            if 'ASAN_OPTIONS' in env:
                options = [o for o in env['ASAN_OPTIONS'].split(':') if o and not o.startswith('strict_string_checks')]
                env['ASAN_OPTIONS'] = ':'.join(options + ['strict_string_checks=0'])
            # openbox closes the descriptors it inherits: its start-up command writes to a
            # named pipe, which this end holds open for reading and writing (no end of file).
            fifo = os.path.join(home, 'ready')
            os.mkfifo(fifo)
            ready_read = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
            manager = subprocess.Popen([openbox, '--sm-disable', '--startup', f'sh -c "echo ready > {fifo}"'],
                                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if read_line(ready_read, 30) != 'ready':
                skip('openbox did not start on the display of Xvfb')
            return subprocess.run(sys.argv[1:], env=env).returncode
        finally:
            if manager:
                manager.terminate()
                manager.wait()
            server.terminate()
            server.wait()


if __name__ == '__main__':
    sys.exit(main())
