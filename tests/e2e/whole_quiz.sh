#!/usr/bin/env bash
# A whole quiz, twice:
#  1. a pupil registers, then on each of the ten questions clicks an answer
#     (some of them wrong) and "Далее"; the result counts the right ones, names
#     the pupil and "Выход" ends the program;
#  2. a pupil who types nothing and only presses Enter all the way through
#     gets no points and an empty name.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# One line a question: the right option, and the option the pupil of the
# first run clicks. Controls are found by name (click_control).
ANSWERS=(
    # right  clicked
    "1       1"
    "4       4"
    "2       3"
    "2       2"
    "3       1"
    "4       4"
    "2       2"
    "3       4"
    "1       1"
    "4       2"
)

# Waits for question N, with the clock beside it and nothing else.
wait_question() {
    wait_window "Вопрос $1"
    expect_windows 10 "Вопрос $1" "Время"
}


start_display

# ---- 1. with the mouse, some answers wrong
start_program
wait_window "Арифметическая прогрессия"
form=$WIN
type_text "$form" "Петрова-Водкина"
press "$form" Tab
type_text "$form" "11 А"
click_control "$form" BitBtn1

expected=0
for n in $(seq 1 10); do
    read -r right clicked <<<"${ANSWERS[n - 1]}"
    wait_question "$n"
    click_control "$WIN" "RadioButton$clicked"
    click_control_button "$WIN" BitBtn1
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
