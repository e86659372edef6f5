#!/usr/bin/env bash
# One quiz at a time on a display: a second start while a quiz runs brings
# the running quiz's window forward (from behind another program's window)
# and ends with status 0, on the registration window and in the middle of the
# quiz; the quiz keeps what the pupil typed. A quiz killed with SIGKILL leaves
# its lock file behind, and the next start runs all the same. A lock's age
# makes no difference.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# second_start : the program started again in the foreground; sets
# SECOND_STATUS, and its stderr in $E2E_TMP/second.err.
second_start() {
    SECOND_STATUS=0
    timeout 20 env QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$PROGRAM" \
        >"$E2E_TMP/second.out" 2>"$E2E_TMP/second.err" || SECOND_STATUS=$?
    log "second start ended with status $SECOND_STATUS"
}

is_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# another_window_in_front : a window of another program takes the keyboard.
another_window_in_front() {
    if ! window_shown "other program"; then
        start_helper env LC_ALL=C xmessage -title "other program" -geometry 600x400+0+0 "another program"
    fi
    wait_window "other program"
    activate "$WIN"
}

# forwarded_to ID WHAT : a second start ended at once with status 0, nothing
# on stderr, no second quiz, and window ID of the first has the keyboard.
forwarded_to() {
    another_window_in_front
    second_start
    [ "$SECOND_STATUS" -eq 0 ] || fail "$2: the second start ended with status $SECOND_STATUS"
    [ ! -s "$E2E_TMP/second.err" ] || fail "$2: the second start said: $(cat "$E2E_TMP/second.err")"
    poll 10 is_active "$1" ||
        fail "$2: the running quiz did not come forward; active: \"$(xdotool getactivewindow getwindowname 2>/dev/null)\""
    program_running || fail "$2: the running quiz ended"
}

start_display
start_program
wait_window "Арифметическая прогрессия"
form=$WIN
type_text "$form" "Иванов"
# A running quiz never refreshes its lock: an old one is not stale for that.
lock=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'arithquiz-*.lock')
[ -n "$lock" ] || fail "no lock file in $XDG_RUNTIME_DIR: $(ls -A "$XDG_RUNTIME_DIR")"
touch -d '2 hours ago' "$lock"

forwarded_to "$form" "on the registration window"
wait_window "Арифметическая прогрессия" # still exactly one
expect_field "$form" "Иванов"
log "a second start on the registration window: the first came forward"

press "$form" Return
wait_window "Вопрос 1"
question=$WIN
forwarded_to "$question" "in the middle of the quiz"
expect_windows 5 "Вопрос 1" "Время"
log "a second start mid-quiz: the question came forward"

# ---- killed: its lock stays, and blocks nothing
kill -KILL "$PROGRAM_PID"
wait "$PROGRAM_PID" 2>/dev/null
PROGRAM_PID=
[ -e "$lock" ] || fail "the killed quiz's lock $lock is gone: this test shows nothing"
wait_gone "Вопрос 1"
start_program
wait_window "Арифметическая прогрессия"
form=$WIN
program_running || fail "the start after the killed quiz ended: $(cat "$E2E_TMP/stderr")"
forwarded_to "$form" "after a killed quiz"
log "after SIGKILL: the next start runs and holds the lock itself"

press "$form" ctrl+q alt+F4
wait_program_exit 20
[ "$EXIT_STATUS" -eq 0 ] || fail "closing the registration window: status $EXIT_STATUS"
exit 0
