#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Morvanex and renders the README's pictures offscreen
# into docs/screenshots (or the folder given). With --languages first, it renders the
# windows in each of the sixteen interface languages into build/screenshots-languages (or
# the folder given) instead.
source "$(dirname "$0")/common.sh"
ensure_packages
build="$MORVANEX_ROOT/build/release"
configure_and_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANEX_TESTS=OFF -DMORVANEX_BENCH=OFF
if [ "${1:-}" = "--languages" ]; then
    QT_QPA_PLATFORM=offscreen "$build/tools/morvanex_screenshots" --languages \
        "${2:-$MORVANEX_ROOT/build/screenshots-languages}"
else
    QT_QPA_PLATFORM=offscreen "$build/tools/morvanex_screenshots" "${1:-$MORVANEX_ROOT/docs/screenshots}"
fi
