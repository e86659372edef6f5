#!/usr/bin/env bash
# The whole test suite again, built with AddressSanitizer (with its leak
# checker) and UndefinedBehaviorSanitizer, in build-asan/: the unit tests, the
# soak and the end-to-end tests, which take the sanitized program from CTest.
# Fails on any test failure and on any sanitizer report from any process,
# also one whose test did not look at its exit status.
#
#   tools/test-sanitized.sh [CTEST-ARGS...]     e.g. -R tst_quiz
#
# tools/lsan.supp lists the leaks that are Qt's and its libraries' own.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build="$root/build-asan"
jobs=${JOBS:-$(nproc)} # make test passes its JOBS

mkdir -p "$build"
echo "== building with -DQUIZ_SANITIZE=ON in $build"
# No benchmarks here: the plain suite runs their quick round; sanitized figures mean nothing.
cmake -S . -B "$build" -DQUIZ_SANITIZE=ON -DQUIZ_BENCH=OFF >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || { tail -n 50 "$build/build.log" >&2; exit 1; }

# Every report goes to a file of its own (NAME.PID) as well as making the
# process fail: a report is never lost in a test's captured output.
reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
# verify_asan_link_order=0: the end-to-end tests speed the clock up by
# preloading libfaketime, which puts it before ASan's runtime.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:verify_asan_link_order=0:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"

# The monkey's random pupil takes fewer actions here than in the plain suite
# (2000): the sanitized program is several times slower.
export MONKEY_ACTIONS=${MONKEY_ACTIONS:-400}

status=0
(cd "$build" && ctest --output-on-failure -j "$jobs" "$@") || status=$?

if [ -n "$(ls -A "$reports")" ]; then
    echo "FAIL: sanitizer reports:" >&2
    for report in "$reports"/*; do
        echo "---- $report" >&2
        head -n 60 "$report" >&2
    done
    exit 1
fi
[ "$status" -eq 0 ] || { echo "FAIL: the sanitized test suite failed" >&2; exit "$status"; }
echo "sanitized test suite: no failure, no sanitizer report"
