#!/usr/bin/env bash
# Installs what is missing, builds Morvanex and renders the README's pictures offscreen
# into docs/screenshots (or the folder given).
source "$(dirname "$0")/common.sh"
ensure_packages
build="$MORVANEX_ROOT/build/release"
configure_and_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANEX_TESTS=OFF -DMORVANEX_BENCH=OFF
QT_QPA_PLATFORM=offscreen "$build/tools/morvanex_screenshots" "${1:-$MORVANEX_ROOT/docs/screenshots}"
