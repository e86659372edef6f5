#!/usr/bin/env bash
# Running out of time, on a clock sped up 40 times (libfaketime, wall and
# monotonic clocks, so the program's timers too): the pupil answers two
# questions, one right and one wrong, and waits. When the ten minutes are over
# only "Время истекло" is left; closing it through the window manager does not
# get rid of it, it comes back by itself; its Exit leads to the result, which
# counts the one right answer.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

SCALE=40
QUIZ_SECONDS=600
# The two answers: question, the option clicked (controls found by name).
ANSWERS=(
    "1 1" # right
    "2 1" # wrong (4 is right)
)

start_display
start_program_faked "$SCALE"
wait_window "Арифметическая прогрессия"
form=$WIN
type_text "$form" "Сидоров"
press "$form" Tab
type_text "$form" "9 В"
press "$form" Return

for answer in "${ANSWERS[@]}"; do
    read -r n option <<<"$answer"
    wait_window "Вопрос $n"
    click_control "$WIN" "RadioButton$option"
    click_control_button "$WIN" BitBtn1
done
wait_window "Вопрос 3"
window_gone "Время истекло" || fail "the time was up before the second answer (machine too slow for x$SCALE?)"
started=$(date +%s)

# ---- the time runs out: ten minutes of the program's clock
# Ten minutes of the program's clock are QUIZ_SECONDS / SCALE real seconds; the
# deadline leaves room for a busy machine. Without the faked clock it would
# pass long before the program's time is up.
deadline=$((QUIZ_SECONDS * 6 / SCALE))
poll "$deadline" window_shown "Время истекло" ||
    fail "no \"Время истекло\" after $deadline s of real time, with the clock x$SCALE"
wait_window "Время истекло"
timeup=$WIN
log "time up after $(($(date +%s) - started)) s of real time"
expect_windows 10 "Время истекло"
program_running || fail "the program ended when the time was up"

# ---- closed through the window manager, it comes back by itself
hex=$(printf '0x%x' "$timeup")
clients="$E2E_TMP/client-list.log"
start_helper xprop -spy -root _NET_CLIENT_LIST >"$clients" 2>&1
poll 10 grep -q _NET_CLIENT_LIST "$clients" || fail "could not watch the window manager's client list"
wmctrl -i -c "$timeup"
went_away() {
    grep -q _NET_CLIENT_LIST "$clients" && grep -vqE "[#,] $hex(,|\$)" "$clients"
}
poll 20 went_away || fail "\"Время истекло\" stayed after the close request"
wait_window "Время истекло" 30
expect_windows 10 "Время истекло"
program_running || fail "the program ended when \"Время истекло\" was closed"

# ---- its Exit leads to the result
click_control_button "$WIN" BitBtn1
wait_window "Результат"
expect_windows 10 "Результат"
click_control_button "$WIN" BitBtn2
wait_program_exit 30
[ "$EXIT_STATUS" -eq 0 ] || fail "Exit on the result window: status $EXIT_STATUS"
expect_result "surname=Сидоров class=9 В score=1 shown=1"
exit 0
