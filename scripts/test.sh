#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds from scratch and runs every test: first in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, then in the normal build.
source "$(dirname "$0")/common.sh"
ensure_packages MORVANEX_PACKAGES MORVANEX_TEST_PACKAGES

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$MORVANEX_ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

sanitized="$MORVANEX_ROOT/build/test-sanitized"
normal="$MORVANEX_ROOT/build/test"
rm -rf "$sanitized" "$normal"

# What the tests leave in the temporary folder: nothing. The names are those the test
# programs give their folders (QTemporaryDir names them after the program).
tmp="${TMPDIR:-/tmp}"
leftovers() {
    find "$tmp" -mindepth 1 -maxdepth 1 \( -name 'tst_*' -o -name 'editor_process*' -o -name 'morvanex*' \) -printf '%f\n' 2>/dev/null | sort
}
before_tests="$(leftovers)"

echo "== Building with AddressSanitizer and UndefinedBehaviorSanitizer"
configure_and_build "$sanitized" -DCMAKE_BUILD_TYPE=Debug -DMORVANEX_SANITIZE=ON -DMORVANEX_WERROR=ON -DMORVANEX_BENCH=OFF
echo "== Tests, sanitized build"
status=0
(cd "$sanitized" && ctest --output-on-failure --parallel "$(nproc)" --timeout 900) || status=$?

echo "== Building the normal build"
configure_and_build "$normal" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANEX_WERROR=ON
echo "== Tests, normal build"
(cd "$normal" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600) || status=$?

# ctest counts a test program as passed when some of its test functions skipped: say how
# many did, and how many of them for want of root (loop devices, mounts, a second user).
report_skips() {
    local log="$1/Testing/Temporary/LastTest.log"
    [ -f "$log" ] || return 0
    local skipped needs_root
    skipped=$(grep -c '^SKIP   :' "$log" || true)
    needs_root=$(grep '^SKIP   :' "$log" | grep -ciE 'root|permission|not permitted|loop device|mount' || true)
    echo "== $skipped test functions skipped in $(basename "$1"); $needs_root of them need root"
    if [ "$(id -u)" -ne 0 ] && [ "$needs_root" -gt 0 ]; then
        echo "   Run scripts/test.sh as root to run them too."
    fi
}
report_skips "$sanitized"
report_skips "$normal"

left="$(comm -13 <(echo "$before_tests") <(leftovers))"
if [ -n "$left" ]; then
    echo "== The tests left these in $tmp:" >&2
    echo "$left" >&2
    status=1
fi
exit "$status"
