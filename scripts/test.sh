#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test: first in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, then in the normal build.
source "$(dirname "$0")/common.sh"
ensure_packages

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$MORVANEX_ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

sanitized="$MORVANEX_ROOT/build/test-sanitized"
normal="$MORVANEX_ROOT/build/test"
rm -rf "$sanitized" "$normal"

echo "== Building with AddressSanitizer and UndefinedBehaviorSanitizer"
configure_and_build "$sanitized" -DCMAKE_BUILD_TYPE=Debug -DMORVANEX_SANITIZE=ON -DMORVANEX_WERROR=ON -DMORVANEX_BENCH=OFF
echo "== Tests, sanitized build"
status=0
(cd "$sanitized" && ctest --output-on-failure --parallel "$(nproc)" --timeout 900) || status=$?

echo "== Building the normal build"
configure_and_build "$normal" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANEX_WERROR=ON
echo "== Tests, normal build"
(cd "$normal" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600) || status=$?
exit "$status"
