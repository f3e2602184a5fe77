#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Morvanex and makes its Debian package,
# build/release/morvanex_<version>_<arch>.deb.
source "$(dirname "$0")/common.sh"
ensure_packages MORVANEX_PACKAGES MORVANEX_TEST_PACKAGES
build="$MORVANEX_ROOT/build/release"
configure_and_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANEX_TESTS=OFF -DMORVANEX_BENCH=OFF
cd "$build"
cpack -G DEB
