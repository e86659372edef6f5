#!/usr/bin/env bash
# A whole quiz, twice:
#  1. a pupil registers, then on each of the ten questions clicks an answer
#     (some of them wrong) and "Далее"; the result counts the right ones, names
#     the pupil and "Выход" ends the program;
#  2. a pupil who types nothing and only presses Enter all the way through
#     gets no points and an empty name.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# Controls, in client coordinates: left, top, width, height.
START_BUTTON=(512 336 75 25)
NEXT_BUTTON=(592 328 75 25)
RESULT_EXIT=(592 320 75 25)

# One line a question: the left edge of its options, the tops of options 1..4,
# the right option, and the option the pupil of the first run clicks.
ANSWERS=(
    # left  top1 top2 top3 top4  right  clicked
    "16     136  160  184  208   1      1"
    "24     88   112  136  160   4      4"
    "16     96   136  168  208   2      3"
    "40     96   120  144  168   2      2"
    "24     88   112  136  160   3      1"
    "16     80   104  128  152   4      4"
    "32     88   112  136  160   2      2"
    "24     88   112  136  160   3      4"
    "32     96   120  144  168   1      1"
    "32     88   112  136  160   4      2"
)

# Waits for question N, with the clock beside it and nothing else.
wait_question() {
    wait_window "Вопрос $1"
    expect_windows 10 "Вопрос $1" "Время"
}

# Clicks Exit on the result window and checks the program ends cleanly.
leave_result() {
    wait_window "Результат"
    expect_windows 10 "Результат"
    click_button "$WIN" "${RESULT_EXIT[@]}"
    wait_program_exit 30
    [ "$EXIT_STATUS" -eq 0 ] || fail "Exit on the result window: status $EXIT_STATUS"
}

start_display

# ---- 1. with the mouse, some answers wrong
start_program
wait_window "Арифметическая прогрессия"
form=$WIN
type_text "$form" "Петрова-Водкина"
press "$form" Tab
type_text "$form" "11 А"
click_middle "$form" "${START_BUTTON[@]}"

expected=0
for n in $(seq 1 10); do
    read -r left t1 t2 t3 t4 right clicked <<<"${ANSWERS[n - 1]}"
    tops=("$t1" "$t2" "$t3" "$t4")
    wait_question "$n"
    click "$WIN" $((left + 8)) $((${tops[clicked - 1]} + 8))
    click_button "$WIN" "${NEXT_BUTTON[@]}"
    [ "$clicked" -eq "$right" ] && expected=$((expected + 1))
done
wait_gone "Вопрос 10"
leave_result
log "first run: $(result_line)"
expect_result "surname=Петрова-Водкина class=11 А score=$expected shown=1"

# ---- 2. nothing typed, nothing chosen, Enter all the way
start_program
wait_window "Арифметическая прогрессия"
press "$WIN" Return
for n in $(seq 1 10); do
    wait_question "$n"
    press "$WIN" Return
done
wait_gone "Вопрос 10"
leave_result
log "second run: $(result_line)"
expect_result "surname= class= score=0 shown=1"
exit 0
