#!/usr/bin/env bash
# Registration from the keyboard: the surname box has the focus from the start,
# Tab moves to the class box, each box keeps what was typed into it (read back
# through the clipboard), Enter starts the quiz: the first question and the
# clock come up and the registration window goes away.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

start_display
start_program
wait_window "Арифметическая прогрессия"
form=$WIN

# Typed straight away, without clicking anywhere: the surname box has the focus.
type_text "$form" "Иванов"
expect_field "$form" "Иванов"
press "$form" Tab
type_text "$form" "5 Б"
expect_field "$form" "5 Б"
# Back in the surname box the surname is still there, and the class did not go
# into it.
press "$form" shift+Tab
expect_field "$form" "Иванов"
press "$form" Tab
press "$form" Return

wait_window "Вопрос 1"
wait_window "Время"
wait_gone "Арифметическая прогрессия"
expect_windows 5 "Вопрос 1" "Время"
program_running || fail "the program ended after the registration"
exit 0
