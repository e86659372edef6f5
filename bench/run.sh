#!/usr/bin/env bash
# The quiz's benchmarks (make bench). Builds what they need in Release in
# build-bench/, measures every figure in the same run next to its baseline, a
# bare Qt Widgets program or the least Qt does for the same thing, prints one
# table of ratios with their targets and writes it with the machine's details
# into bench/RESULTS.md.
#
#   bench/run.sh            BENCH_ROUNDS=N changes the number of rounds (15)
#   BENCH_AGAINST=COMMIT bench/run.sh
#                           also the pupil's start-up against that commit's
#                           quiz (its startup_probe, built in Release in a
#                           temporary worktree outside the repository)
#   BENCH_QUICK=1 BENCH_BUILD=FOLDER BENCH_RESULTS=FILE bench/run.sh
#                           one round of each figure with the programs already
#                           built in FOLDER (a build with the benchmarks), the
#                           table into FILE and no target judged: the check
#                           that `make test` runs so that a broken bench fails
#
# Every ratio is the median of per-round ratios, quiz over baseline, with its
# spread (the middle half of the rounds): in a round each side runs once, in
# an order that turns from round to round, after one run of each that is not
# counted.
#  (a) start-up: process start to the registration window painted, with no
#      session bus and with a private one (dbus-daemon --session, ended by
#      its pid afterwards)
#  (b) peak resident memory of that start-up
#  (c) wake-ups while idle on the registration window for 10 s
#  (d) one clock tick and the repaint it causes (QBENCHMARK, offscreen)
#  (e) processor time of a whole quiz's clock: 600 ticks, on Xvfb and offscreen
#  (f) the results folder: the last Next with and without it, --summary of
#      10,000 records (bench/results_bench.sh); the teacher's report of 10,000
#      records as text, CSV, XLSX and PDF (bench/summary_bench.sh)
#  (g) a 50 MB paste into the surname box: time to answer again, memory
#      (bench/paste_bench.sh)
# Start-ups run under a private Xvfb without a window manager. Fontconfig
# reads a cache of the bench's own, built before the first run, so that
# another program rewriting the system's cache cannot slow one run down.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
quick=${BENCH_QUICK:-}
build=${BENCH_BUILD:-$root/build-bench}
results=${BENCH_RESULTS:-$root/bench/RESULTS.md}
export BENCH_QUICK="$quick" BENCH_RESULTS="$results"
rounds=${BENCH_ROUNDS:-15}
idle_seconds=10
tick_iterations=5
if [ -n "$quick" ]; then
    rounds=1 idle_seconds=1 tick_iterations=1
else
    [ "$rounds" -ge 10 ] || { echo "BENCH_ROUNDS must be 10 or more" >&2; exit 2; }
fi

for tool in Xvfb xdotool dbus-daemon fc-cache; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (tools/setup.sh installs it)" >&2; exit 2; }
done

if [ -z "$quick" ]; then
    mkdir -p "$build"
    echo "== building in Release in $build"
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUIZ_BENCH=ON >"$build/configure.log" 2>&1 ||
        { cat "$build/configure.log" >&2; exit 1; }
    cmake --build "$build" -j 6 --target arithquiz arithquiz-teacher startup_probe bench_baseline bench_runner tick_bench tick_cpu record_bench \
        >"$build/build.log" 2>&1 || { tail -n 50 "$build/build.log" >&2; exit 1; }
fi
bin="$build/bench"
for program in "$build/arithquiz" "$bin/startup_probe" "$bin/bench_baseline" "$bin/bench_runner" "$bin/tick_bench" "$bin/tick_cpu"; do
    [ -x "$program" ] || { echo "$program is not built" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quiz-bench.XXXXXX")
# The runtime folder in memory, as a session's /run/user/UID is: the quiz's
# lock file is written there at every start, and on a disk its sync alone
# would cost the start-up a few per cent.
if runtime=$(mktemp -d /dev/shm/quiz-bench-runtime.XXXXXX 2>/dev/null); then
    chmod 700 "$runtime"
else
    runtime=$work/runtime
    mkdir -m 700 "$runtime"
fi
servers=()
bus_pid=
against_worktree=
cleanup() {
    local pid
    [ -z "$bus_pid" ] || kill "$bus_pid" 2>/dev/null || true
    for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${servers[@]}"; do wait "$pid" 2>/dev/null || true; done
    [ -z "$against_worktree" ] || git -C "$root" worktree remove --force "$against_worktree" 2>/dev/null || true
    rm -rf "$work" "$runtime"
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

# The system's font configuration with a cache folder of the bench's own.
sed -e 's#<cachedir[^<]*</cachedir>##g' -e 's#>conf\.d</include>#>/etc/fonts/conf.d</include>#' \
    -e "s#</fontconfig>#<cachedir>$work/fontconfig</cachedir></fontconfig>#" /etc/fonts/fonts.conf >"$work/fonts.conf"
export FONTCONFIG_FILE="$work/fonts.conf"
fc-cache >/dev/null 2>&1 || { echo "fc-cache could not build the bench's font cache" >&2; exit 1; }

export LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$runtime"
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
start_xvfb main
DISPLAY=":$(cat "$work/main.display")"
export DISPLAY
# No session bus: the quiz starts none. A bare Qt program (the baselines, the
# tick programs) would have libdbus start one and leave it running, so they
# are given the address of a bus that is not there, as the quiz gives itself.
no_bus="unix:path=$runtime/bus"
export DBUS_SESSION_BUS_ADDRESS=$no_bus

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p"; }
# spread : "MEDIAN LOW HIGH" of the numbers on stdin (LOW and HIGH the 25th and
# 75th percentiles)
spread() {
    sort -g | awk '
        function q(p,   at, below) { at = p * (NR - 1) + 1; below = int(at); return v[below] + (v[below + (below < NR)] - v[below]) * (at - below) }
        { v[NR] = $1 } END { printf "%.3f %.3f %.3f\n", q(0.5), q(0.25), q(0.75) }'
}
# ratio_cell "MEDIAN LOW HIGH" : "1.08 (1.05–1.11)"
ratio_cell() { awk -v m="$1" -v l="$2" -v h="$3" 'BEGIN { printf "%.2f (%.2f–%.2f)", m, l, h }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "met" : "MISSED") }'; }
# runner_ratio FILE FIGURE : "MEDIAN LOW HIGH" of the quiz's per-round ratios
runner_ratio() { grep '^ratio quiz ' "$1" | field "$2" | tr ':' ' '; }

# ---- (a) and (b): start-up, without and with a session bus
# Both sides are started through env(1), which the quiz needs for its
# environment: the time is taken from the fork, so a side started without it
# would be spared one exec (about 2 % of the baseline's start-up).
startup() { # NAME QUIZ-ENVIRONMENT... : both programs, $rounds rounds, into $work/NAME.txt
    local name=$1
    shift
    QT_QPA_PLATFORM=xcb "$bin/bench_runner" "$rounds" baseline=env "$bin/bench_baseline" \
        -- quiz=env "$@" "$bin/startup_probe" >"$work/$name.txt"
    cat "$work/$name.txt"
}
echo "== (a, b) start-up with no session bus, $rounds rounds"
startup nobus -u DBUS_SESSION_BUS_ADDRESS
echo "== (a) start-up with a session bus of the bench's own, $rounds rounds"
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus.address" 4>"$work/bus.pid" ||
    { echo "dbus-daemon did not start" >&2; exit 1; }
bus_pid=$(head -n 1 "$work/bus.pid")
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address") startup bus
kill "$bus_pid"
bus_pid=
for name in nobus bus; do
    for who in quiz baseline; do
        eval "${who}_${name}_paint=\$(grep '^$who ' \"\$work/$name.txt\" | field paint_ms)"
    done
done
r_paint_nobus=$(runner_ratio "$work/nobus.txt" paint)
r_paint_bus=$(runner_ratio "$work/bus.txt" paint)
r_exit=$(runner_ratio "$work/nobus.txt" exit)
r_rss=$(runner_ratio "$work/nobus.txt" rss)
quiz_rss=$(grep '^quiz ' "$work/nobus.txt" | field rss_kb)
base_rss=$(grep '^baseline ' "$work/nobus.txt" | field rss_kb)
quiz_exit=$(grep '^quiz ' "$work/nobus.txt" | field exit_ms)
base_exit=$(grep '^baseline ' "$work/nobus.txt" | field exit_ms)
quiz_built=$(grep '^quiz ' "$work/nobus.txt" | field built_ms)
base_built=$(grep '^baseline ' "$work/nobus.txt" | field built_ms)

# ---- (a, b) against an earlier commit's quiz, when asked for
against_rows= against_paint=
if [ -n "${BENCH_AGAINST:-}" ] && [ -z "$quick" ] && ! git -C "$root" cat-file -e "${BENCH_AGAINST}^{commit}" 2>/dev/null; then
    echo "== no commit $BENCH_AGAINST in this clone (a shallow one?): no start-up against it"
elif [ -n "${BENCH_AGAINST:-}" ] && [ -z "$quick" ]; then
    echo "== (a, b) start-up against the quiz of ${BENCH_AGAINST}, $rounds rounds"
    git -C "$root" worktree add --detach "$work/against" "$BENCH_AGAINST" >"$work/against.log" 2>&1 ||
        { cat "$work/against.log" >&2; exit 1; }
    against_worktree=$work/against
    cmake -S "$work/against" -B "$work/against/build" -DCMAKE_BUILD_TYPE=Release -DQUIZ_BENCH=ON >>"$work/against.log" 2>&1 &&
        cmake --build "$work/against/build" -j 6 --target startup_probe >>"$work/against.log" 2>&1 ||
        { tail -n 30 "$work/against.log" >&2; exit 1; }
    QT_QPA_PLATFORM=xcb "$bin/bench_runner" "$rounds" \
        against=env -u DBUS_SESSION_BUS_ADDRESS "$work/against/build/bench/startup_probe" -- \
        quiz=env -u DBUS_SESSION_BUS_ADDRESS "$bin/startup_probe" >"$work/against.txt"
    cat "$work/against.txt"
    against_paint=$(grep '^against ' "$work/against.txt" | field paint_ms)
    against_now=$(grep '^quiz ' "$work/against.txt" | field paint_ms)
    against_rss=$(grep '^against ' "$work/against.txt" | field rss_kb)
    against_now_rss=$(grep '^quiz ' "$work/against.txt" | field rss_kb)
fi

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
    idle_run quiz "$i" env -u DBUS_SESSION_BUS_ADDRESS "$build/arithquiz" &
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
# each run measures the quiz and the baseline, so each gives one ratio
echo "== (d) one clock tick and the repaint it causes, $rounds runs"
for i in $(seq "$rounds"); do
    QT_QPA_PLATFORM=offscreen "$bin/tick_bench" -iterations "$tick_iterations" -o "$work/tick$i.csv,csv" -o "$work/tick$i.txt,txt" >/dev/null 2>&1 ||
        { cat "$work/tick$i.txt" >&2; exit 1; }
done
tick_us() { # ROW [FILE...] : microseconds per tick, one line per run
    # (one benchmark iteration is 599 ticks: see tick_bench.cpp)
    local row=$1
    shift
    for file in "$@"; do awk -F, -v row="\"$row\"" '$2 == row { print $4 * 1000 / 599 }' "$file"; done
}
tick_ratio() { # ROW BASE-ROW : "MEDIAN LOW HIGH" of the per-run ratios
    for i in $(seq "$rounds"); do
        awk -v a="$(tick_us "$1" "$work/tick$i.csv")" -v b="$(tick_us "$2" "$work/tick$i.csv")" 'BEGIN { print a / b }'
    done | spread
}
quiz_tick=$(tick_us quiz "$work"/tick*.csv | median)
base_tick=$(tick_us baseline "$work"/tick*.csv | median)
timeup_tick=$(tick_us timeup "$work"/tick*.csv | median)
quiz_handler=$(tick_us quiz-handler "$work"/tick*.csv | median)
quiz_full=$(tick_us quiz-full-repaint "$work"/tick*.csv | median)
base_full=$(tick_us baseline-full-repaint "$work"/tick*.csv | median)
base2_tick=$(tick_us baseline-two-labels "$work"/tick*.csv | median)
r_tick=$(tick_ratio quiz baseline)
r_two=$(tick_ratio baseline-two-labels baseline)
r_tick_two=$(tick_ratio quiz baseline-two-labels)
r_timeup=$(tick_ratio timeup baseline)
r_handler=$(tick_ratio quiz-handler baseline)
r_full=$(tick_ratio quiz-full-repaint baseline-full-repaint)

# ---- (e): 600 ticks, processor time; one of each a round, in turns
echo "== (e) processor time of 600 ticks, one warm-up and $rounds rounds"
cpu_us() { # KIND PLATFORM
    local us
    us=$(QT_QPA_PLATFORM=$2 "$bin/tick_cpu" "$1" 2>/dev/null | field cpu_us)
    [ -n "$us" ] || { echo "tick_cpu $1 failed on $2" >&2; exit 1; }
    echo "$us"
}
: >"$work/cpu.txt"
for platform in xcb offscreen; do
    cpu_us quiz "$platform" >/dev/null
    cpu_us baseline "$platform" >/dev/null
done
for i in $(seq "$rounds"); do
    for platform in xcb offscreen; do
        if [ $((i % 2)) -eq 1 ]; then
            q=$(cpu_us quiz "$platform")
            b=$(cpu_us baseline "$platform")
        else
            b=$(cpu_us baseline "$platform")
            q=$(cpu_us quiz "$platform")
        fi
        echo "$platform $q $b" >>"$work/cpu.txt"
    done
done
cpu_s() { awk -v p="$1" -v c="$2" '$1 == p { print $c / 1e6 }' "$work/cpu.txt" | median; }
cpu_ratio() { awk -v p="$1" '$1 == p { print $2 / $3 }' "$work/cpu.txt" | spread; }
quiz_cpu=$(cpu_s xcb 2)
base_cpu=$(cpu_s xcb 3)
quiz_cpu_off=$(cpu_s offscreen 2)
base_cpu_off=$(cpu_s offscreen 3)
r_cpu=$(cpu_ratio xcb)
r_cpu_off=$(cpu_ratio offscreen)

# ---- the table
fmt() { awk -v v="$1" -v d="$2" 'BEGIN { printf "%.*f", d, v }'; }
mb() { awk -v v="$1" 'BEGIN { printf "%.1f", v / 1024 }'; }
first() { echo "${1%% *}"; }
row() { # FIGURE QUIZ BASELINE "RATIO LOW HIGH" TARGET
    local target=$5 ratio verdict_cell=
    ratio=$(ratio_cell $4)
    [ -n "$quick" ] && target=
    [ -z "$target" ] || verdict_cell=$(verdict "$(first "$4")" "$target")
    echo "| $1 | $2 | $3 | $ratio | ${target:+≤ $target ×} | $verdict_cell |"
}
if [ -n "$against_paint" ]; then
    against_rows=$(
        row "(a) start-up against the quiz of $BENCH_AGAINST (its figure as the baseline), no bus, ms" \
            "$(fmt "$against_now" 1)" "$(fmt "$against_paint" 1)" "$(runner_ratio "$work/against.txt" paint)" 1.00
        row "(b) peak resident memory against the quiz of $BENCH_AGAINST, MB" \
            "$(mb "$against_now_rss")" "$(mb "$against_rss")" "$(runner_ratio "$work/against.txt" rss)" ""
    )
fi
table=$(
    echo "| figure | quiz | baseline | quiz / baseline (middle half) | target | |"
    echo "|---|---:|---:|---:|---|---|"
    row "(a) start-up to the registration window painted, no session bus, ms" "$(fmt "$quiz_nobus_paint" 1)" "$(fmt "$baseline_nobus_paint" 1)" "$r_paint_nobus" 1.15
    row "(a) … with a session bus, ms" "$(fmt "$quiz_bus_paint" 1)" "$(fmt "$baseline_bus_paint" 1)" "$r_paint_bus" 1.25
    echo "| (a) … of which building (QApplication ready to the first window shown), no bus, ms | $(fmt "$quiz_built" 1) | $(fmt "$base_built" 1) | | | |"
    row "(a) start-up to the end of the process, no bus, ms" "$(fmt "$quiz_exit" 1)" "$(fmt "$base_exit" 1)" "$r_exit" ""
    row "(b) peak resident memory of the start-up, MB" "$(mb "$quiz_rss")" "$(mb "$base_rss")" "$r_rss" 1.10
    [ -z "$against_rows" ] || echo "$against_rows"
    echo "| (c) context switches in $idle_seconds s idle | $quiz_wakeups | $base_wakeups | | no wake-ups of our own | $( [ "$ttimer_ticks" -eq 0 ] && echo "met: 0 clock ticks" || echo "MISSED: $ttimer_ticks clock ticks") |"
    echo "| (c) … with the text cursor's blinking off | $noblink_wakeups | $base_wakeups | | | |"
    echo "| (c) timer events in $idle_seconds s idle, by receiver | ${timers:-none} | | | 0 clock (TTimer) ticks | |"
    row "(d) one tick + the repaint it causes, µs" "$(fmt "$quiz_tick" 1)" "$(fmt "$base_tick" 1)" "$r_tick" 2
    row "(d) … two bare labels updated (the floor of a tick that changes two numbers), µs" "$(fmt "$base2_tick" 1)" "$(fmt "$base_tick" 1)" "$r_two" ""
    row "(d) … the quiz's tick against those two labels, µs" "$(fmt "$quiz_tick" 1)" "$(fmt "$base2_tick" 1)" "$r_tick_two" ""
    row "(d) … the handler alone (against the whole label update), µs" "$(fmt "$quiz_handler" 1)" "$(fmt "$base_tick" 1)" "$r_handler" ""
    row "(d) … the whole window repainted after each tick, µs" "$(fmt "$quiz_full" 1)" "$(fmt "$base_full" 1)" "$r_full" ""
    row "(d) one tick after time-out + the time-up window's repaint, µs" "$(fmt "$timeup_tick" 1)" "$(fmt "$base_tick" 1)" "$r_timeup" ""
    row "(e) processor time of 600 ticks with their events, on Xvfb, s" "$(fmt "$quiz_cpu" 3)" "$(fmt "$base_cpu" 3)" "$r_cpu" 1.5
    row "(e) … offscreen, s" "$(fmt "$quiz_cpu_off" 3)" "$(fmt "$base_cpu_off" 3)" "$r_cpu_off" ""
)
echo
echo "$table"

cpu_model=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
{
    echo "# Benchmark results"
    echo
    echo "Written by \`bench/run.sh\` (\`make bench\`). Each ratio is the median of the per-round"
    echo "ratios quiz / baseline over $rounds rounds, with the middle half of them in brackets; in a"
    echo "round each side runs once, in turns, after one warm-up run of each. The times beside it"
    echo "are the medians of each side."
    echo
    echo "- date: $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "- machine: $(nproc) processors, ${cpu_model:-unknown CPU}; $(uname -sr)"
    echo "- command: \`make bench\` (\`BENCH_ROUNDS=$rounds bench/run.sh\`), Release build in \`build-bench/\`"
    echo "- Qt $(qtpaths6 --qt-version 2>/dev/null || echo 6), start-ups under Xvfb without a window manager, a font cache of the bench's own"
    echo
    echo "$table"
    echo
    echo "Baselines: (a)–(c) \`bench/baseline.cpp\`, one 700 × 400 window with one label that ends"
    echo "once painted; with no session bus it is given the address of a bus that is not there, as"
    echo "the quiz gives itself, since a bare Qt program would have libdbus start one. (d) a label"
    echo "set to a number and the repaint that causes; (e) 600 such label updates, each followed by"
    echo "its events. The quiz's start-up is \`bench/startup_probe.cpp\`: the program's own RunQuiz,"
    echo "ending once the registration window is painted. (c) counts the context switches of all"
    echo "threads of the real \`arithquiz\` (and of the baseline) while idle; the timer events are"
    echo "counted by \`startup_probe\` with BENCH_IDLE."
    if [ -f bench/NOTES.md ] && [ -z "$quick" ]; then
        echo
        cat bench/NOTES.md
    fi
} >"$results"
echo
echo "written to $results"

# ---- (f): the results folder, appended as a section of its own
bash bench/results_bench.sh "$build"
bash bench/summary_bench.sh "$build"

# ---- (h): the teacher's window, appended as a section of its own
bash bench/teacher_bench.sh "$build"

# ---- (g): a huge paste, appended as a section of its own
bash bench/paste_bench.sh "$build"
