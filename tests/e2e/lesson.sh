#!/usr/bin/env bash
# The teacher's lesson tab ("Урок") as a screen reader reads it (AT-SPI),
# reached from the keyboard, while six quizzes the test starts at once run
# (the results driver, offscreen, each on a machine of its own: its own home
# and outbox), with lesson/silence=15 in the school's settings:
#  - one answers every question and finishes: "завершён" with its score;
#  - one answers three and goes on: "идёт";
#  - one answers three and is frozen with SIGSTOP (its courier alive, its
#    heartbeat gone): "нет связи" after the silence, "идёт" again after
#    SIGCONT, still one row;
#  - one answers three and is killed with SIGKILL: "прерван" (its courier
#    delivers the record, ended early);
#  - two run with their clocks 10 minutes ahead and behind (faketime on the
#    quiz only): "идёт", with their whole time left;
#  - the counts on top; progress files planted in live/ (a link, a FIFO, a
#    huge file, a forged state) are named as not read and never followed.
#   lesson.sh ARITHQUIZ_PROBE RESULTS_DRIVER
if [ -z "${A11Y_SESSION_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "dbus-run-session is missing (package dbus-daemon)" >&2; exit 2; }
    exec env A11Y_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
DRIVER=${2:?usage: $0 ARITHQUIZ_PROBE RESULTS_DRIVER}
HERE=$(dirname "$0")
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    fail "Debian's python3 cannot import pyatspi (package python3-pyatspi)"
[ -r "$LIBFAKETIME" ] || fail "libfaketime is missing (package faketime)"

DIR=$E2E_TMP/results/7a
mkdir -p "$E2E_TMP/results" "$E2E_TMP/xdg/arithquiz"
printf '[lesson]\nsilence=15\n' >"$E2E_TMP/xdg/arithquiz/arithquiz.conf"
export XDG_CONFIG_DIRS=$E2E_TMP/xdg
"$PROGRAM" --init-results "$DIR" >/dev/null || fail "--init-results: status $?"
[ -d "$DIR/live" ] || fail "--init-results made no live folder"

# The sanitizers' settings of tools/test-sanitized.sh reach the quizzes too:
# without them a quiz with libfaketime preloaded before ASan's runtime
# refuses to start, and a sanitizer's report would not reach its folder.
SANITIZER_ENV=()
for setting in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -z "${!setting:-}" ] || SANITIZER_ENV+=("$setting=${!setting}")
done
QUIZ_PIDS=()
# quiz NAME MODE [ENV=VALUE...] : a quiz on a machine of its own, in the background.
quiz() {
    local name=$1 mode=$2
    shift 2
    mkdir -p "$E2E_TMP/m-$name/runtime"
    chmod 700 "$E2E_TMP/m-$name/runtime"
    env -i PATH="$PATH" LC_ALL=C.UTF-8 HOME="$E2E_TMP/m-$name" XDG_RUNTIME_DIR="$E2E_TMP/m-$name/runtime" \
        XDG_DATA_HOME="$E2E_TMP/m-$name/data" XDG_CONFIG_DIRS="$XDG_CONFIG_DIRS" QT_QPA_PLATFORM=offscreen \
        "${SANITIZER_ENV[@]}" \
        QUIZ_DRIVE="$mode" QUIZ_SURNAME="$name" QUIZ_CLASS="7 А" QUIZ_ANSWERS=1422342311 "$@" \
        "$DRIVER" --results "$DIR" >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" &
    QUIZ_PIDS+=("$!")
    LAST_PID=$!
}
cleanup_quizzes() {
    local pid
    for pid in "${QUIZ_PIDS[@]}"; do kill -CONT "$pid" 2>/dev/null; kill -KILL "$pid" 2>/dev/null; done
}
trap 'status=$?; cleanup_quizzes; (exit $status); e2e_cleanup' EXIT

start_display
start_teacher "$DIR"

quiz Абрамов finish
quiz Борисова three
quiz Власов three
frozen=$LAST_PID
quiz Григорьева three
killed=$LAST_PID
quiz Дмитриев wait LD_PRELOAD="$LIBFAKETIME" FAKETIME=+10m
quiz Егорова wait LD_PRELOAD="$LIBFAKETIME" FAKETIME=-10m
# Every quiz has pressed Start (a quiz that could not start says why here,
# not as a row missing from the table later).
said_started() { grep -qx started "$E2E_TMP/$1.out"; }
for name in Абрамов Борисова Власов Григорьева Дмитриев Егорова; do
    poll 30 said_started "$name" || fail "$name's quiz did not start: $(cat "$E2E_TMP/$name.err")"
done
answered() { grep -q 'answered 3' "$E2E_TMP/$1.out"; }
for name in Борисова Власов Григорьева; do
    poll 20 answered "$name" || fail "$name did not reach the third answer: $(cat "$E2E_TMP/$name.err")"
done
kill -STOP "$frozen"
kill -KILL "$killed"
log "six quizzes: one finished, one frozen, one killed, two with skewed clocks"

# To the lesson tab from the keyboard: the tabs' own Ctrl+Tab.
press "$window" ctrl+Tab
expect_tab() {
    /usr/bin/python3 "$HERE/a11y_tree.py" "$PROGRAM_PID" "$TITLE" 2>/dev/null >"$E2E_TMP/tree.txt" &&
        grep -q "Ход урока" "$E2E_TMP/tree.txt"
}
poll 20 expect_tab || fail "no lesson table in the window"

TABLE=
read_table() {
    TABLE=$(/usr/bin/python3 "$HERE/a11y_table.py" "$PROGRAM_PID" "$TITLE" "Ход урока" 2>"$E2E_TMP/table.err")
}
T=$'\t'
# row_state SURNAME STATE : the table has SURNAME's row once, in STATE.
row_is() {
    read_table || return 1
    [ "$(grep -c "${T}$1${T}" <<<"$TABLE")" -eq 1 ] && grep "${T}$1${T}" <<<"$TABLE" | cut -f8 | grep -qx -- "$2"
}
expect_row() {
    poll "${3:-30}" row_is "$1" "$2" || fail "lesson: want $1 [$2], got
$TABLE $(cat "$E2E_TMP/table.err")"
}
counts_are() {
    /usr/bin/python3 "$HERE/a11y_tree.py" "$PROGRAM_PID" "$TITLE" 2>/dev/null | cut -f2- >"$E2E_TMP/tree.txt" &&
        grep -qxF "label${T}$1${T}Итог урока${T}" "$E2E_TMP/tree.txt"
}
expect_counts() {
    poll 40 counts_are "$1" || fail "counts: want [$1]; the tree: $(grep 'Итог урока' "$E2E_TMP/tree.txt")"
}

expect_row Абрамов "завершён, 9 из 10"
expect_row Борисова "идёт"
expect_row Григорьева "прерван"
expect_row Дмитриев "идёт"
expect_row Егорова "идёт"
expect_row Власов "нет связи 1 мин" 40
expect_counts "начали 6, закончили 1, прерваны 1, нет связи 1"
[ "$(wc -l <<<"$TABLE")" -eq 6 ] || fail "lesson: want 6 rows, got
$TABLE"
# The skewed clocks: the whole time is left (the quiz clock's seconds and the
# arrival here count, not the pupil's wall clock).
for name in Дмитриев Егорова; do
    left=$(grep "${T}$name${T}" <<<"$TABLE" | cut -f7)
    [[ "$left" =~ ^(10:00|9:[0-9][0-9])$ ]] || fail "$name's clock is skewed: time left [$left], want about 10:00"
done
grep "${T}Борисова${T}" <<<"$TABLE" | cut -f5,6 | grep -qx "4 из 10${T}3" ||
    fail "Борисова: want question 4 of 10, 3 answered: $(grep Борисова <<<"$TABLE")"
shot=$(snap lesson)
log "states and counts as a screen reader reads them; screenshot $shot"

# The frozen machine comes back: one row, running again.
kill -CONT "$frozen"
expect_row Власов "идёт"
expect_counts "начали 6, закончили 1, прерваны 1, нет связи 0"
log "the frozen quiz caught up, one row"

# Planted progress files: named as not read, never followed.
ln -s /etc/passwd "$DIR/live/link.json"
mkfifo "$DIR/live/fifo.json"
head -c 100000 /dev/zero | tr '\0' ' ' >"$DIR/live/huge.json"
sed 's/"running"/"won"/' "$(ls "$DIR"/live/*.json | grep -v -e link -e fifo -e huge | head -1)" >"$DIR/live/forged.json"
bad_said() {
    /usr/bin/python3 "$HERE/a11y_tree.py" "$PROGRAM_PID" "$TITLE" 2>/dev/null >"$E2E_TMP/tree.txt" &&
        grep -q "live/fifo.json: не обычный файл" "$E2E_TMP/tree.txt" &&
        grep -q "live/link.json: не обычный файл" "$E2E_TMP/tree.txt" &&
        grep -q "live/huge.json: слишком велик" "$E2E_TMP/tree.txt" &&
        grep -q "live/forged.json: это не файл хода теста" "$E2E_TMP/tree.txt"
}
poll 30 bad_said || fail "planted files not named: $(grep 'хода теста' "$E2E_TMP/tree.txt")"
expect_counts "начали 6, закончили 1, прерваны 1, нет связи 0"
snap planted >/dev/null
out=$("$PROGRAM" --lesson "$DIR" 2>"$E2E_TMP/lesson.err") || fail "--lesson: status $?"
[ "$(head -1 <<<"$out")" = "начали 6, закончили 1, прерваны 1, нет связи 0" ] || fail "--lesson: $out"
grep -qx "7 А${T}Власов${T}Арифметическая прогрессия${T}.*${T}4 из 10${T}идёт" <<<"$out" || fail "--lesson: $out"
[ "$(grep -c 'skipped live/' "$E2E_TMP/lesson.err")" -eq 4 ] || fail "--lesson on planted files: $(cat "$E2E_TMP/lesson.err")"
log "planted files named, not followed; --lesson agrees"

press "$window" ctrl+q
wait_program_exit 20
[ "$EXIT_STATUS" -eq 0 ] || fail "the window ended with status $EXIT_STATUS"
exit 0
