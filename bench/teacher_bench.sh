#!/usr/bin/env bash
# The teacher's window (bench/run.sh runs it after the results folder): a
# folder of 10,000 records opened to the filled table against the class table
# of --summary of the same folder, and a record from its arrival in the folder
# to its row in the open window against a bare file system watcher's notice,
# each as the median of the per-round ratios. Appends its section to
# bench/RESULTS.md.
#   bench/teacher_bench.sh BUILD-BENCH-FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-$PWD/build-bench}
rounds=${BENCH_ROUNDS:-9}
records=10000
[ -z "${BENCH_QUICK:-}" ] || rounds=1 records=300
[ -n "${BENCH_QUICK:-}" ] ||
cmake --build "$build" -j 4 --target teacher_bench arithquiz-teacher >"$build/build-teacher.log" 2>&1 ||
    { tail -n 30 "$build/build-teacher.log" >&2; exit 1; }
# On the local disk, next to the build, not in a tmpfs.
work=$(mktemp -d "$build/teacher-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "== (h) the teacher's window: 10,000 records opened, and a record written to its row shown"
QT_QPA_PLATFORM=offscreen "$build/bench/teacher_bench" "$work" "$rounds" "$records" "$build/arithquiz-teacher" 2>/dev/null | tee "$work/rounds.txt"

# stats A B : "median-of-A median-of-B median-ratio (first-quartile–third-quartile)" over the rounds.
stats() {
    awk -v a="$1" -v b="$2" '
        function value(name,   i, kv) {
            for (i = 2; i <= NF; i++) { split($i, kv, "="); if (kv[1] == name) return kv[2] }
        }
        function sorted(v, n,   i, j, t) {
            for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        }
        function at(v, n, q) { return v[int((n - 1) * q + 1.5)] }
        $1 == "round" { n++; x[n] = value(a); y[n] = value(b); r[n] = x[n] / y[n] }
        END {
            sorted(x, n); sorted(y, n); sorted(r, n)
            printf "%.2f %.2f %.2f (%.2f–%.2f)\n", at(x, n, 0.5), at(y, n, 0.5), at(r, n, 0.5), at(r, n, 0.25), at(r, n, 0.75)
        }' "$work/rounds.txt"
}
read -r open_ms summary_ms open_ratio open_spread <<<"$(stats open_ms summary_ms)"
read -r live_ms notice_ms live_ratio live_spread <<<"$(stats live_ms notice_ms)"

{
    echo
    echo "## The teacher's window ($(date -u '+%Y-%m-%d %H:%M UTC'), \`bench/teacher_bench.sh\`, $rounds rounds)"
    echo
    echo "| figure | window | against | window / against (middle half) | target |"
    echo "|---|---:|---:|---:|---|"
    echo "| (h) 10,000 records: the window opened to the filled table, against the class table of \`--summary\`, ms | $open_ms | $summary_ms | $open_ratio $open_spread | |"
    echo "| (h) a record renamed into the folder to its row in the open window (10,000 rows), against a bare \`QFileSystemWatcher\`'s notice, ms | $live_ms | $notice_ms | $live_ratio $live_spread | within 2 s on a local disk |"
    echo
    echo "Offscreen (\`bench/teacher_bench.cpp\`), on the local disk, the folder read by the"
    echo "window's own \`--read-folder\` process as in the program; each round opens a new window, then runs the class table of \`--summary\` (\`PrintSummary\`) on the"
    echo "same folder. A new record costs the window one listing of the folder (a readdir and a"
    echo "stat per file, about 50 ms for 10,000), the 50 ms in which a burst of changes is"
    echo "gathered into one scan, and the merge into the table. On a network share, where inotify"
    echo "does not see other machines' writes, the periodic scan every 2 s brings it instead."
} >>"${BENCH_RESULTS:-bench/RESULTS.md}"
