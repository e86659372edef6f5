#!/usr/bin/env bash
# A pupil without a mouse takes the whole quiz, twice, with keys alone (no
# clicks, and no window activated from outside: each window must get the
# keyboard by itself, the clock never takes it):
#  - types the surname, Tab, the class, Enter;
#  - on each question reaches the options from Next, where the focus starts:
#    run 1 with Tab and Down, run 2 with Shift+Tab and Up; Space chooses; some
#    questions are left unanswered; Enter goes on;
#  - on the result window the focus is on Exit: run 1 presses it with Enter,
#    run 2 with Space.
# The result line must name the pupil and count exactly the right answers chosen.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

RIGHT=(1 4 2 2 3 4 2 3 1 4) # the right option of questions 1..10

# keys KEY... : key presses, sent to whatever window has the keyboard.
keys() {
    xdotool key --delay 60 "$@" || fail "could not press $*"
}

typed() {
    xdotool type --delay 60 -- "$1" || fail "could not type \"$1\""
}

# wait_keyboard "TITLE" : waits for the window and until it has the keyboard,
# and then as long as a pupil does before the next key (the window takes no
# key within the double-click interval after it was shown).
wait_keyboard() {
    wait_window "$1"
    poll 10 has_keyboard "$WIN" ||
        fail "\"$1\" did not get the keyboard; the active window is \"$(xdotool getactivewindow getwindowname 2>/dev/null)\""
    sleep "$DOUBLE_CLICK_S"
}

has_keyboard() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# choose WAY OPTION : from Next, reaches option OPTION (1..4, or - for none)
# and chooses it. WAY forward: Tab lands on option 1, Down moves on;
# backward: Shift+Tab lands on option 4, Up moves back.
choose() {
    local way=$1 option=$2 i
    [ "$option" = - ] && return 0
    if [ "$way" = forward ]; then
        keys Tab
        for ((i = 1; i < option; i++)); do keys Down; done
    else
        keys shift+Tab
        for ((i = 4; i > option; i--)); do keys Up; done
    fi
    keys space
}

# take_quiz WAY EXIT-KEY SURNAME CLASS CHOICES... : one pupil, start to end.
take_quiz() {
    local way=$1 exit_key=$2 surname=$3 class=$4 n expected=0
    shift 4
    local choices=("$@")

    start_program
    wait_keyboard "Арифметическая прогрессия"
    typed "$surname"
    keys Tab
    typed "$class"
    keys Return
    for n in $(seq 1 10); do
        wait_keyboard "Вопрос $n"
        expect_windows 10 "Вопрос $n" "Время"
        choose "$way" "${choices[n - 1]}"
        keys Return
        [ "${choices[n - 1]}" = "${RIGHT[n - 1]}" ] && expected=$((expected + 1))
    done
    wait_keyboard "Результат"
    expect_windows 10 "Результат"
    keys "$exit_key"
    wait_program_exit 20
    [ "$EXIT_STATUS" -eq 0 ] || fail "$exit_key on Exit of the result window: status $EXIT_STATUS"
    log "$way run: $(result_line)"
    expect_result "surname=$surname class=$class score=$expected shown=1"
}

start_display
#                                     1 2 3 4 5 6 7 8 9 10
take_quiz forward Return "Кузнецова" "7 А" 1 4 2 1 3 - 2 4 1 4
take_quiz backward space "Ли" "11 Б" 2 4 3 2 - 4 1 3 4 1
exit 0
