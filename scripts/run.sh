#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Morvanex and starts it. Arguments (a FILE) are passed on.
source "$(dirname "$0")/common.sh"
ensure_packages MORVANEX_PACKAGES
build="$MORVANEX_ROOT/build/release"
configure_and_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANEX_TESTS=OFF -DMORVANEX_BENCH=OFF
exec "$build/src/morvanex" "$@"
