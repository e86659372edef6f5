#!/usr/bin/env bash
# The teacher's report of 10,000 records (bench/run.sh runs it after the
# results folder's figures): the whole program's `--summary` as text, CSV,
# XLSX and PDF, each paired in the same round with the least any reader of
# the folder does (cat of every record into /dev/null), and with the text
# table. Rounds alternate the order, so a slow moment of the machine falls on
# both sides of a pair. Appends its section to bench/RESULTS.md.
#   bench/summary_bench.sh BUILD-BENCH-FOLDER [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-$PWD/build-bench}
rounds=${2:-7}
records=10000
[ -z "${BENCH_QUICK:-}" ] || rounds=1 records=300
[ -n "${BENCH_QUICK:-}" ] ||
cmake --build "$build" -j 4 --target arithquiz arithquiz-teacher >"$build/build-summary.log" 2>&1 ||
    { tail -n 30 "$build/build-summary.log" >&2; exit 1; }
work=$(mktemp -d "$build/summary-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
folder=$work/class
mkdir "$folder"

# 10,000 records of thirty classes, a few of them flagged (an edited score,
# an early end, pupils twice), written now so that the file times agree.
/usr/bin/python3 - "$folder" "$records" <<'PY'
import datetime, json, os, sys
key = [1, 4, 2, 2, 3, 4, 2, 3, 1, 4]
now = datetime.datetime.now(datetime.timezone(datetime.timedelta(hours=3)))
for i in range(int(sys.argv[2])):
    chosen = [key[q] if (i * 7 + q * 3) % 5 else (key[q] % 4) + 1 for q in range(10)]
    if i % 97 == 0:
        chosen[9] = None
    right = [c == k for c, k in zip(chosen, key)]
    start = now - datetime.timedelta(minutes=30, seconds=i % 600)
    record = {
        "format": "arithquiz-result", "formatVersion": 2,
        "surname": f"Ученик {(i * 7919) % 9000}", "class": f"{5 + i % 6} {'АБВГД'[i % 5]}",
        "score": sum(right) + (1 if i % 501 == 0 and sum(right) < 10 else 0),
        "questions": [{"chosen": c, "right": r} for c, r in zip(chosen, right)],
        "ended": "ended early" if i % 211 == 0 else "finished",
        "startTime": start.isoformat(timespec="seconds"),
        "endTime": (start + datetime.timedelta(seconds=400)).isoformat(timespec="seconds"),
        "secondsUsed": 400, "machine": f"lab-{i % 30:02d}", "version": "1.0.0",
        "set": {"title": "Арифметическая прогрессия", "sha256": ""},
    }
    name = start.astimezone(datetime.timezone.utc).strftime("%Y%m%dT%H%M%SZ") + f"-lab-{i % 30:02d}-{i:016x}.json"
    with open(os.path.join(sys.argv[1], name), "w", encoding="utf-8") as f:
        json.dump(record, f, ensure_ascii=False, indent=4)
PY

program=$build/arithquiz
ms() { local start; start=$(date +%s%N); "$@" >/dev/null 2>&1; echo $((($(date +%s%N) - start) / 1000000)); }
declare -A times
kinds=(cat text csv xlsx pdf)
run_kind() {
    case $1 in
    cat) ms sh -c "cat '$folder'/*.json" ;;
    text) ms env -u DISPLAY "$program" --summary "$folder" ;;
    csv) ms env -u DISPLAY "$program" --summary "$folder" --csv ;;
    xlsx) ms env -u DISPLAY "$program" --summary "$folder" --xlsx "$work/class.xlsx" ;;
    pdf) ms env -u DISPLAY "$program" --summary "$folder" --pdf "$work/class.pdf" ;;
    esac
}
run_kind text >/dev/null # the page cache warm for every kind alike
for ((r = 0; r < rounds; r++)); do
    order=("${kinds[@]}")
    ((r % 2)) && order=(pdf xlsx csv text cat)
    for kind in "${order[@]}"; do
        times[$kind]+="$(run_kind "$kind") "
    done
done
pages=$(pdfinfo "$work/class.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
# Medians, and the medians of the per-round ratios.
report=$(/usr/bin/python3 - "${times[cat]}" "${times[text]}" "${times[csv]}" "${times[xlsx]}" "${times[pdf]}" <<'PY'
import statistics, sys
cat, text, csv, xlsx, pdf = ([int(x) for x in a.split()] for a in sys.argv[1:])
def ratio(a, b): return statistics.median(x / y for x, y in zip(a, b))
for name, t in (("text table", text), ("CSV", csv), ("XLSX", xlsx), ("PDF", pdf)):
    print(f"{name}|{statistics.median(t)}|{ratio(t, cat):.1f}|{ratio(t, text):.2f}")
print(f"cat|{statistics.median(cat)}")
PY
)
echo "$report"
{
    echo
    echo "## The teacher's report of 10,000 records ($(date -u '+%Y-%m-%d %H:%M UTC'), \`bench/summary_bench.sh\`)"
    echo
    echo "Whole runs of \`arithquiz --summary DIR\` on one folder of 10,000 records (thirty classes, flags on"
    echo "a few), medians of $rounds rounds; each ratio is the median of the per-round ratios."
    echo
    echo "| output | ms | against \`cat\` of the records | against the text table |"
    echo "|---|---:|---:|---:|"
    grep -v '^cat|' <<<"$report" | sed 's/^/| /; s/$/ |/; s/|/ | /g; s/^ | /| /; s/  */ /g; s/ $//'
    echo
    echo "\`cat\` of the 10,000 files into /dev/null took $(sed -n 's/^cat|//p' <<<"$report") ms; the PDF has ${pages:-?} pages."
} >>"${BENCH_RESULTS:-bench/RESULTS.md}"
