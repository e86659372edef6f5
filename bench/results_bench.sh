#!/usr/bin/env bash
# The results folder's figures (bench/run.sh runs it last): the last Next
# with and without a results folder on the local disk, and --summary of
# 10,000 records, in-process and as the real program. Appends its section to
# bench/RESULTS.md.
#   bench/results_bench.sh BUILD-BENCH-FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-$PWD/build-bench}
nexts=101 records=10000 runs_of_summary=5
[ -z "${BENCH_QUICK:-}" ] || nexts=3 records=300 runs_of_summary=1
[ -n "${BENCH_QUICK:-}" ] ||
cmake --build "$build" -j 4 --target record_bench arithquiz arithquiz-teacher >"$build/build-results.log" 2>&1 ||
    { tail -n 30 "$build/build-results.log" >&2; exit 1; }
# On the local disk, next to the build, not in a tmpfs.
work=$(mktemp -d "$build/results-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "== (f) the results folder: the last Next with and without the outbox and delivery, --deliver of 1,000 records, --summary of 10,000"
QT_QPA_PLATFORM=offscreen "$build/bench/record_bench" "$work" "$build/arithquiz" "$nexts" "$records" | tee "$work/figures.txt"
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" "$work/figures.txt"; }
runs=()
for _ in $(seq "$runs_of_summary"); do
    start=$(date +%s%N)
    env -u DISPLAY -u WAYLAND_DISPLAY "$build/arithquiz" --summary "$work/summary" >/dev/null
    runs+=($((($(date +%s%N) - start) / 1000000)))
done
program_ms=$(printf '%s\n' "${runs[@]}" | sort -n | sed -n "$(((runs_of_summary + 1) / 2))p")
echo "arithquiz --summary of 10,000 records: $program_ms ms (median of 5)"

{
    echo
    echo "## The results folder ($(date -u '+%Y-%m-%d %H:%M UTC'), \`bench/results_bench.sh\`)"
    echo
    echo "| figure | no results folder | outbox and delivery into a folder on the local disk | target |"
    echo "|---|---:|---:|---|"
    echo "| (f) the last question's Next (the hand-over), µs, median of 101 | $(field off_us) | $(field on_us) (paired ratio $(field ratio)) | a few ms at most |"
    echo "| (f) … until the delivery process says the record is in the folder, ms | | $(field delivered_ms) | under the 3 s the result window waits |"
    echo "| (f) \`arithquiz --deliver\` of 1,000 kept records into a local folder, ms | | $(field ms) | |"
    echo "| (f) class table of 10,000 records, in-process, ms | | $(field table_ms) (CSV $(field csv_ms)) | well under 1 s |"
    echo "| (f) \`arithquiz --summary\` of 10,000 records, whole process, ms | | $program_ms | well under 1 s |"
    echo
    echo "The last Next hands the final record to the outbox's writer thread and returns; the"
    echo "thread writes it on the local disk (QSaveFile: written, synced once, renamed), then the"
    echo "lock goes and \`arithquiz --deliver\` starts detached; the result window's red line"
    echo "waits for that process's answer, not the Next."
} >>"${BENCH_RESULTS:-bench/RESULTS.md}"
