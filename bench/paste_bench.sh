#!/usr/bin/env bash
# A huge paste into the surname box (bench/run.sh runs it after the results
# folder): the real program on a private Xvfb, 50 MB of Latin and of Cyrillic
# text with line breaks put on the clipboard by xclip and pasted with Ctrl+V.
# Measures the time from the key to the program answering again (x11_ping,
# through its event loop), the same for ordinary keys on the full box, and
# the resident memory: usual, after the paste, and its peak. Appends its
# section to bench/RESULTS.md.
#   bench/paste_bench.sh BUILD-BENCH-FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-$PWD/build-bench}
for tool in Xvfb xdotool xclip; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (tools/setup.sh installs it)" >&2; exit 2; }
done
[ -n "${BENCH_QUICK:-}" ] ||
cmake --build "$build" -j 4 --target arithquiz x11_ping >"$build/build-paste.log" 2>&1 ||
    { tail -n 30 "$build/build-paste.log" >&2; exit 1; }
ping="$build/tests/e2e/x11_ping"

work=$(mktemp -d "${TMPDIR:-/tmp}/quiz-paste-bench.XXXXXX")
mkdir -m 700 "$work/runtime"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

: >"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^[0-9]' "$work/display" && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" XDG_RUNTIME_DIR="$work/runtime"
unset WAYLAND_DISPLAY

# 50 MB in lines of 1,000 characters (each line break becomes a space); 1 MB
# for the quick run.
latin_lines=50000 cyrillic_lines=26000
[ -z "${BENCH_QUICK:-}" ] || latin_lines=1000 cyrillic_lines=520
awk -v n="$latin_lines" 'BEGIN { s = sprintf("%0999d", 0); gsub(/0/, "x", s); for (i = 0; i < n; i++) print s }' >"$work/latin.txt"
awk -v n="$cyrillic_lines" 'BEGIN { s = sprintf("%0999d", 0); gsub(/0/, "ж", s); for (i = 0; i < n; i++) print s }' >"$work/cyrillic.txt"

kb() { sed -n "s/^$1:[[:space:]]*\\([0-9]*\\) kB/\\1/p" "/proc/$2/status"; }
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
# timed_key WINDOW KEY : ms from sending KEY to the program answering.
timed_key() {
    local start
    start=$(date +%s%N)
    xdotool key "$2"
    "$ping" "$1" 20000 || { echo "the program did not answer after $2" >&2; exit 1; }
    ms_since "$start"
}

rows=()
echo "== (g) a 50 MB paste into the surname box"
for text in latin cyrillic; do
    env QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$build/arithquiz" >"$work/stdout" 2>"$work/stderr" &
    program=$!
    pids+=("$program")
    win=
    for _ in $(seq 100); do
        win=$(xdotool search --onlyvisible --name '^Арифметическая прогрессия$' 2>/dev/null | head -n 1) &&
            [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || { echo "no window of the program" >&2; exit 1; }
    xdotool windowfocus --sync "$win" || { echo "could not give the window the keyboard" >&2; exit 1; }
    sleep 1
    usual=$(kb VmRSS "$program")
    xclip -quiet -selection clipboard -i "$work/$text.txt" >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
    paste_ms=$(timed_key "$win" ctrl+v)
    again_ms=$(timed_key "$win" ctrl+v)
    after=$(kb VmRSS "$program")
    xdotool key ctrl+a ctrl+c
    held=$(timeout 10 xclip -o -selection clipboard | wc -m)
    [ "$held" -eq 10000 ] || { echo "the box holds $held characters after the paste, not 10000" >&2; exit 1; }
    keys=()
    for key in a BackSpace Home End ctrl+a Right; do keys+=("$(timed_key "$win" "$key")"); done
    key_ms=$(printf '%s\n' "${keys[@]}" | sort -n | tail -n 1)
    peak=$(kb VmHWM "$program")
    lines=$(wc -l <"$work/stderr")
    kill "$program"
    wait "$program" 2>/dev/null || true
    echo "$text: paste ${paste_ms} ms, again ${again_ms} ms, slowest key ${key_ms} ms," \
        "resident ${usual} kB usual, ${after} kB after, ${peak} kB peak; stderr ${lines} lines"
    rows+=("| $text, $(stat -c %s "$work/$text.txt") bytes | $paste_ms / $again_ms | $key_ms | $((usual / 1024)) | $(((after - usual) / 1024)) | $(((peak - usual) / 1024)) | $lines |")
done

{
    echo
    echo "## A 50 MB paste into the surname box ($(date -u '+%Y-%m-%d %H:%M UTC'), \`bench/paste_bench.sh\`)"
    echo
    echo "| text | Ctrl+V to answering, first / again, ms | slowest key on the full box, ms | usual resident, MB | after the paste, MB more | peak, MB more | stderr lines |"
    echo "|---|---:|---:|---:|---:|---:|---:|"
    printf '%s\n' "${rows[@]}"
    echo
    echo "The box holds 10,000 characters, so only those are laid out and drawn; the times"
    echo "include starting xdotool and x11_ping (some 20 ms). What remains of a paste's time"
    echo "and its passing peak is the X clipboard transfer itself: Qt takes the whole 50 MB"
    echo "from the clipboard's owner and decodes it before the box keeps the first 10,000."
} >>"${BENCH_RESULTS:-bench/RESULTS.md}"
