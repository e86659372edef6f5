#!/usr/bin/env bash
# Fuzzes, with libFuzzer, for SECONDS seconds each (or, with --fixed, for a
# fixed count of inputs from a fixed seed: what the test suite runs, so that
# its verdict depends neither on the machine's speed nor on a random seed;
# libFuzzer's corpus still varies a little from run to run, by what the
# program's coverage does with Qt's per-process hash seed and the like, so
# a run may reach a little further or less far; the open-ended search is
# make fuzz's):
#   - the picture decoder (DecodeJpeg in frame/jpeg.cpp), starting from the
#     program's own pictures;
#   - the question sets' parser (ParseGift in quiz/gift.cpp), starting from
#     the files in tests/fuzz/gift_seeds/ with GIFT's tokens as a dictionary.
#
#   tools/test-fuzz.sh [SECONDS]        (default 60)
#   tools/test-fuzz.sh --fixed
#
# Built with clang in build-fuzz/. Fails on any crash, sanitizer report, leak,
# input that takes more than 10 s, or more than 2 GB of memory. The inputs
# that failed are kept under /tmp (the path is printed); the repository is
# never written to. FUZZ_JOBS runs that many fuzzing processes side by side.
set -euo pipefail

fixed=false
if [ "${1:-}" = --fixed ]; then
    fixed=true
    seconds=600 # only a guard: the count of inputs ends the run
else
    seconds=${1:-60}
fi
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: $0 [SECONDS | --fixed]" >&2; exit 2; }
cd "$(dirname "$0")/.."
root=$PWD
build="$root/build-fuzz"
jobs=${FUZZ_JOBS:-1}

for tool in clang-14 clang++-14; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (tools/setup.sh installs it)" >&2; exit 2; }
done

mkdir -p "$build"
echo "== building the fuzzers in $build"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DQUIZ_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/build.log" 2>&1 ||
    { cat "$build/build.log" >&2; exit 1; }
cmake --build "$build" --target jpeg_fuzz gift_fuzz -j "$(nproc)" >>"$build/build.log" 2>&1 ||
    { tail -n 50 "$build/build.log" >&2; exit 1; }

# libFuzzer flags leaks itself (-detect_leaks=1); Qt's one-time allocations
# are not made here (no QGuiApplication), so no suppressions are needed.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:symbolize=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# fuzz NAME WHAT MAX_LEN RUNS SEED... [-- FLAG...]
# RUNS: the count of inputs with --fixed (about 20 s each on a developer's
# machine).
fuzz() {
    local name=$1 what=$2 max_len=$3 runs=$4
    shift 4
    local seeds=() flags=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do seeds+=("$1"); shift; done
    [ $# -gt 0 ] && { shift; flags=("$@"); }
    local work
    work=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
    mkdir "$work/corpus" "$work/seeds" "$work/found"
    cp "${seeds[@]}" "$work/seeds/"
    local bounds=()
    if $fixed; then
        bounds=(-seed=1 -runs="$runs")
        echo "== fuzzing $what with $runs inputs from seed 1; work folder $work"
    else
        echo "== fuzzing $what for $seconds s; work folder $work"
        [ "$jobs" -gt 1 ] && bounds=("-fork=$jobs")
    fi
    local status=0
    (
        cd "$work"
        "$build/tests/fuzz/$name" \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
            -detect_leaks=1 -print_final_stats=1 -use_value_profile=1 \
            -artifact_prefix="$work/found/" \
            "${flags[@]}" "${bounds[@]}" \
            "$work/corpus" "$work/seeds"
    ) >"$work/fuzz.log" 2>&1 || status=$?

    tail -n 8 "$work/fuzz.log"
    local found
    found=$(find "$work/found" -type f | head -n 20)
    if [ "$status" -ne 0 ] || [ -n "$found" ]; then
        echo "FAIL: the fuzzer of $what stopped with status $status" >&2
        grep -m1 -E 'ERROR: |SUMMARY: |broke its promise|returned a picture' "$work/fuzz.log" >&2 || true
        for input in $found; do
            echo "  failing input: $input ($(stat -c %s "$input") bytes)" >&2
        done
        echo "  full log: $work/fuzz.log" >&2
        echo "  replay:   $build/tests/fuzz/$name FILE" >&2
        exit 1
    fi
    local done
    done=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log")
    echo "fuzzing $what: ${done:-?} inputs, $(ls "$work/corpus" | wc -l) kept in the corpus, no failure"
    rm -rf "$work"
}

fuzz jpeg_fuzz DecodeJpeg 262144 3000 assets/emblem.jpg assets/banner.jpg assets/formulas.jpg
fuzz gift_fuzz ParseGift 65536 150000 tests/fuzz/gift_seeds/*.gift -- -dict="$root/tests/fuzz/gift.dict"
