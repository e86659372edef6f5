#!/usr/bin/env bash
# The quiz's benchmarks (make bench). Builds what they need in Release in
# build-bench/, measures every figure in the same run next to its baseline, a
# bare Qt Widgets program or the least Qt does for the same thing, prints one
# table and writes it with the machine's details into bench/RESULTS.md.
#
#   bench/run.sh            BENCH_ROUNDS=N changes the number of runs (15)
#
#  (a) start-up: process start to the registration window painted (median)
#  (b) peak resident memory of that start-up
#  (c) wake-ups while idle on the registration window for 10 s
#  (d) one clock tick: the handler and the repaint of its window (QBENCHMARK)
#  (e) processor time of a whole quiz's clock: 600 ticks
#  (f) the results folder: the last Next with and without it, --summary of
#      10,000 records (bench/results_bench.sh)
# Start-ups run under a private Xvfb without a window manager; (d) runs
# offscreen; (e) both on the display and offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build="$root/build-bench"
rounds=${BENCH_ROUNDS:-15}
[ "$rounds" -ge 10 ] || { echo "BENCH_ROUNDS must be 10 or more" >&2; exit 2; }
idle_seconds=10

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (tools/setup.sh installs it)" >&2; exit 2; }
done

mkdir -p "$build"
echo "== building in Release in $build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUIZ_BENCH=ON >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j "$(nproc)" --target arithquiz startup_probe bench_baseline bench_runner tick_bench tick_cpu record_bench \
    >"$build/build.log" 2>&1 || { tail -n 50 "$build/build.log" >&2; exit 1; }
bin="$build/bench"

work=$(mktemp -d "${TMPDIR:-/tmp}/quiz-bench.XXXXXX")
mkdir -m 700 "$work/runtime"
servers=()
cleanup() {
    local pid
    for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${servers[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# start_xvfb NAME : a private X server on a free display; its number in
# $work/NAME.display.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/$1.display" >"$work/$1.xvfb.log" 2>&1 &
    servers+=("$!")
    local i
    for i in $(seq 200); do
        grep -q '^[0-9][0-9]*$' "$work/$1.display" 2>/dev/null && return 0
        sleep 0.05
    done
    echo "Xvfb did not start (see $work/$1.xvfb.log)" >&2
    exit 1
}

export LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime"
unset WAYLAND_DISPLAY
start_xvfb main
DISPLAY=":$(cat "$work/main.display")"
export DISPLAY

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "met" : "MISSED") }'; }

# ---- (a) and (b): start-up, pairs in turn
echo "== (a, b) start-up, $rounds runs of each, in turn"
QT_QPA_PLATFORM=xcb "$bin/bench_runner" "$rounds" quiz="$bin/startup_probe" -- baseline="$bin/bench_baseline" \
    >"$work/startup.txt"
cat "$work/startup.txt"
quiz_paint=$(grep '^quiz ' "$work/startup.txt" | field paint_ms)
base_paint=$(grep '^baseline ' "$work/startup.txt" | field paint_ms)
quiz_rss=$(grep '^quiz ' "$work/startup.txt" | field rss_kb)
base_rss=$(grep '^baseline ' "$work/startup.txt" | field rss_kb)
quiz_exit=$(grep '^quiz ' "$work/startup.txt" | field exit_ms)
quiz_built=$(grep '^quiz ' "$work/startup.txt" | field built_ms)
base_built=$(grep '^baseline ' "$work/startup.txt" | field built_ms)
base_exit=$(grep '^baseline ' "$work/startup.txt" | field exit_ms)

# ---- (c): idle wake-ups. Each program alone on a display of its own (the
# text cursor blinks only in the active window), all side by side.
echo "== (c) idle for $idle_seconds s on the registration window, $rounds of each side by side"
# idle_run NAME INDEX COMMAND... : waits for the window, then counts the
# context switches of all the program's threads over the idle time.
switches() {
    local pid=$1 total=0 file v n
    for file in /proc/"$pid"/task/*/status; do
        v=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$file" 2>/dev/null) || continue
        n=$(awk '/^nonvoluntary_ctxt_switches/ { print $2 }' "$file" 2>/dev/null) || continue
        total=$((total + ${v:-0} + ${n:-0}))
    done
    echo "$total"
}
idle_run() {
    local name=$1 index=$2
    shift 2
    servers=()
    start_xvfb "$name$index"
    local display
    display=":$(cat "$work/$name$index.display")"
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$@" >"$work/$name$index.out" 2>"$work/$name$index.err" &
    local pid=$! i
    for i in $(seq 400); do
        [ -n "$(DISPLAY=$display xdotool search --onlyvisible --pid "$pid" 2>/dev/null)" ] && break
        sleep 0.05
    done
    if [ "$name" = probe ]; then
        # It counts by itself, from its first paint on, and ends.
        wait "$pid" || true
        grep '^timer-events' "$work/$name$index.out" >"$work/$name$index.timers" || true
    else
        sleep 1 # the start-up's own after-effects
        local before after
        before=$(switches "$pid")
        sleep "$idle_seconds"
        after=$(switches "$pid")
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null || true
        echo $((after - before)) >"$work/$name$index.switches"
    fi
    kill "${servers[0]}" 2>/dev/null
    wait "${servers[0]}" 2>/dev/null || true
}
children=()
for i in $(seq "$rounds"); do
    idle_run quiz "$i" "$build/arithquiz" &
    children+=("$!")
    idle_run baseline "$i" env BENCH_IDLE=$((idle_seconds + 5)) "$bin/bench_baseline" &
    children+=("$!")
    # Which timers fire while idle: the probe counts timer events by receiver.
    idle_run probe "$i" env BENCH_IDLE=$idle_seconds "$bin/startup_probe" &
    children+=("$!")
    # The quiz without the text cursor's blinking.
    idle_run noblink "$i" env BENCH_IDLE=$((idle_seconds + 5)) BENCH_NO_BLINK=1 "$bin/startup_probe" &
    children+=("$!")
done
for pid in "${children[@]}"; do wait "$pid"; done
quiz_wakeups=$(cat "$work"/quiz*.switches | median)
base_wakeups=$(cat "$work"/baseline*.switches | median)
noblink_wakeups=$(cat "$work"/noblink*.switches | median)
timers=$(cat "$work"/probe*.timers | sort | uniq -c | sort -rn | head -n 1 | sed 's/^ *[0-9]* timer-events //')
echo "quiz $quiz_wakeups, baseline $base_wakeups context switches in $idle_seconds s; timer events: $timers"
ttimer_ticks=$(echo "$timers" | field TTimer)
ttimer_ticks=${ttimer_ticks:-0}

# ---- (d): one tick, QBENCHMARK, offscreen, 5 iterations of 599 ticks a run;
# the median of the runs
echo "== (d) one clock tick and its repaint, $rounds runs"
for i in $(seq "$rounds"); do
    QT_QPA_PLATFORM=offscreen "$bin/tick_bench" -iterations 5 -o "$work/tick$i.csv,csv" -o "$work/tick$i.txt,txt" >/dev/null 2>&1 ||
        { cat "$work/tick$i.txt" >&2; exit 1; }
done
tick_us() { # ROW : the median over the runs, in microseconds per tick
    # (one benchmark iteration is 599 ticks: see tick_bench.cpp)
    cat "$work"/tick*.csv | awk -F, -v row="\"$1\"" '$2 == row { print $4 * 1000 / 599 }' | median
}
quiz_tick=$(tick_us quiz)
timeup_tick=$(tick_us timeup)
base_tick=$(tick_us baseline)
quiz_handler=$(tick_us quiz-handler)
quiz_repaint=$(tick_us quiz-repaint)
base_repaint=$(tick_us baseline-repaint)

# ---- (e): 600 ticks, processor time, in turn
echo "== (e) processor time of 600 ticks, $rounds runs of each, in turn"
: >"$work/cpu.txt"
for i in $(seq "$rounds"); do
    for kind in quiz baseline; do
        for platform in xcb offscreen; do
            us=$(QT_QPA_PLATFORM=$platform "$bin/tick_cpu" "$kind" 2>/dev/null | field cpu_us)
            [ -n "$us" ] || { echo "tick_cpu $kind failed on $platform" >&2; exit 1; }
            echo "$kind $platform $us" >>"$work/cpu.txt"
        done
    done
done
cpu_s() { awk -v k="$1" -v p="$2" '$1 == k && $2 == p { print $3 / 1e6 }' "$work/cpu.txt" | median; }
quiz_cpu=$(cpu_s quiz xcb)
base_cpu=$(cpu_s baseline xcb)
quiz_cpu_off=$(cpu_s quiz offscreen)
base_cpu_off=$(cpu_s baseline offscreen)

# ---- the table
fmt() { awk -v v="$1" -v d="$2" 'BEGIN { printf "%.*f", d, v }'; }
mb() { awk -v v="$1" 'BEGIN { printf "%.1f", v / 1024 }'; }
r_paint=$(ratio "$quiz_paint" "$base_paint")
r_rss=$(ratio "$quiz_rss" "$base_rss")
table=$(
    echo "| figure | quiz | baseline | quiz / baseline | target | |"
    echo "|---|---:|---:|---:|---|---|"
    echo "| (a) start-up to the registration window painted, ms | $(fmt "$quiz_paint" 1) | $(fmt "$base_paint" 1) | $r_paint | ≤ 1.25 × | $(verdict "$r_paint" 1.25) |"
    echo "| (a) … of which building the windows (QApplication ready to window shown), ms | $(fmt "$quiz_built" 1) | $(fmt "$base_built" 1) | $(ratio "$quiz_built" "$base_built") | | |"
    echo "| (a) start-up to the end of the process, ms | $(fmt "$quiz_exit" 1) | $(fmt "$base_exit" 1) | $(ratio "$quiz_exit" "$base_exit") | | |"
    echo "| (b) peak resident memory of the start-up, MB | $(mb "$quiz_rss") | $(mb "$base_rss") | $r_rss | ≤ 1.15 × | $(verdict "$r_rss" 1.15) |"
    echo "| (c) context switches in $idle_seconds s idle | $quiz_wakeups | $base_wakeups | | no periodic wake-ups of our own | $( [ "$ttimer_ticks" -eq 0 ] && echo "met: 0 clock ticks" || echo "MISSED: $ttimer_ticks clock ticks") |"
    echo "| (c) … with the text cursor's blinking off | $noblink_wakeups | $base_wakeups | | | |"
    echo "| (c) timer events in $idle_seconds s idle, by receiver | ${timers:-none} | | | 0 clock (TTimer) ticks | |"
    echo "| (d) one tick + repaint of the clock window, µs | $(fmt "$quiz_tick" 1) | $(fmt "$base_tick" 1) | $(ratio "$quiz_tick" "$base_tick") | ≤ 100 µs | $(verdict "$quiz_tick" 100) |"
    echo "| (d) … the handler alone, µs | $(fmt "$quiz_handler" 1) | | | | |"
    echo "| (d) … the repaint alone, µs | $(fmt "$quiz_repaint" 1) | $(fmt "$base_repaint" 1) | $(ratio "$quiz_repaint" "$base_repaint") | | |"
    echo "| (d) one tick after time-out + repaint of the time-up window, µs | $(fmt "$timeup_tick" 1) | $(fmt "$base_tick" 1) | $(ratio "$timeup_tick" "$base_tick") | ≤ 100 µs | $(verdict "$timeup_tick" 100) |"
    echo "| (e) processor time of 600 ticks with their events, on Xvfb, s | $(fmt "$quiz_cpu" 3) | $(fmt "$base_cpu" 3) | $(ratio "$quiz_cpu" "$base_cpu") | ≤ 0.1 s | $(verdict "$quiz_cpu" 0.1) |"
    echo "| (e) … offscreen, s | $(fmt "$quiz_cpu_off" 3) | $(fmt "$base_cpu_off" 3) | $(ratio "$quiz_cpu_off" "$base_cpu_off") | ≤ 0.1 s | $(verdict "$quiz_cpu_off" 0.1) |"
)
echo
echo "$table"

cpu_model=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
{
    echo "# Benchmark results"
    echo
    echo "Written by \`bench/run.sh\` (\`make bench\`); each figure is the median of $rounds runs,"
    echo "the quiz's and the baseline's measured in the same run, their runs in turn."
    echo
    echo "- date: $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "- machine: $(nproc) processors, ${cpu_model:-unknown CPU}; $(uname -sr)"
    echo "- command: \`make bench\` (\`BENCH_ROUNDS=$rounds bench/run.sh\`), Release build in \`build-bench/\`"
    echo "- Qt $(qtpaths6 --qt-version 2>/dev/null || echo 6), start-ups under Xvfb without a window manager"
    echo
    echo "$table"
    echo
    echo "Baselines: (a)–(c) \`bench/baseline.cpp\`, one 700 × 400 window with one label that ends"
    echo "once painted; (d) a label set to a number and its 400 × 150 window repainted; (e) 600 such"
    echo "label updates, each followed by its events. The quiz's start-up is \`bench/startup_probe.cpp\`:"
    echo "the program's own RunQuiz, ending once the registration window is painted. (c) counts the"
    echo "context switches of all threads of the real \`arithquiz\` (and of the baseline) while idle;"
    echo "the timer events are counted by \`startup_probe\` with BENCH_IDLE."
    if [ -f bench/NOTES.md ]; then
        echo
        cat bench/NOTES.md
    fi
} >bench/RESULTS.md
echo
echo "written to bench/RESULTS.md"

# ---- (f): the results folder, appended as a section of its own
bench/results_bench.sh "$build"
