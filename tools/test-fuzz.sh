#!/usr/bin/env bash
# Fuzzes the picture decoder (DecodeJpeg in frame/jpeg.cpp) with libFuzzer for
# SECONDS seconds, starting from the program's own pictures:
#
#   tools/test-fuzz.sh [SECONDS]        (default 60)
#
# Built with clang in build-fuzz/. Fails on any crash, sanitizer report, leak,
# input that takes more than 10 s, or more than 2 GB of memory. The inputs
# that failed are kept under /tmp (the path is printed); the repository is
# never written to. FUZZ_JOBS runs that many fuzzing processes side by side.
set -euo pipefail

seconds=${1:-60}
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: $0 [SECONDS]" >&2; exit 2; }
cd "$(dirname "$0")/.."
root=$PWD
build="$root/build-fuzz"
jobs=${FUZZ_JOBS:-1}

for tool in clang-14 clang++-14; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (tools/setup.sh installs it)" >&2; exit 2; }
done

mkdir -p "$build"
echo "== building the fuzzer in $build"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DQUIZ_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/build.log" 2>&1 ||
    { cat "$build/build.log" >&2; exit 1; }
cmake --build "$build" --target jpeg_fuzz -j "$(nproc)" >>"$build/build.log" 2>&1 ||
    { tail -n 50 "$build/build.log" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/jpeg-fuzz.XXXXXX")
mkdir "$work/corpus" "$work/seeds" "$work/found"
cp assets/emblem.jpg assets/banner.jpg assets/formulas.jpg "$work/seeds/"
echo "== fuzzing DecodeJpeg for $seconds s; work folder $work"

# libFuzzer flags leaks itself (-detect_leaks=1); Qt's one-time allocations
# are not made here (no QGuiApplication), so no suppressions are needed.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:symbolize=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
fork=()
[ "$jobs" -gt 1 ] && fork=("-fork=$jobs")
status=0
(
    cd "$work"
    "$build/tests/fuzz/jpeg_fuzz" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
        -detect_leaks=1 -print_final_stats=1 -use_value_profile=1 \
        -artifact_prefix="$work/found/" \
        "${fork[@]}" \
        "$work/corpus" "$work/seeds"
) >"$work/fuzz.log" 2>&1 || status=$?

tail -n 8 "$work/fuzz.log"
found=$(find "$work/found" -type f | head -n 20)
if [ "$status" -ne 0 ] || [ -n "$found" ]; then
    echo "FAIL: the fuzzer stopped with status $status" >&2
    grep -m1 -E 'ERROR: |SUMMARY: |broke its promise|returned a picture' "$work/fuzz.log" >&2 || true
    for input in $found; do
        echo "  failing input: $input ($(stat -c %s "$input") bytes)" >&2
    done
    echo "  full log: $work/fuzz.log" >&2
    echo "  replay:   $build/tests/fuzz/jpeg_fuzz FILE" >&2
    exit 1
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log")
echo "fuzzing DecodeJpeg: ${runs:-?} inputs in $seconds s, $(ls "$work/corpus" | wc -l) kept in the corpus, no failure"
rm -rf "$work"
