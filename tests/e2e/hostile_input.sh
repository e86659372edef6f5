#!/usr/bin/env bash
# A pupil who tries to trip the quiz with the keyboard and the mouse:
#  - a 50 MB paste with line breaks into the surname box: the box keeps its
#    limit, on one line, and the program still answers;
#  - Enter held down on the registration window: Start is pressed once, the
#    key's repeats press no Next;
#  - six Enters 30 ms apart: one question on, not six;
#  - a double click on Next: the second click lands on the next window's
#    Next and presses nothing;
#  - a hidden question window mapped again from outside and its right option
#    clicked: the score does not change;
#  - Enter held down on the last question: the result window stays, with
#    Exit focused, until a fresh press.
# The result line counts nothing, since nothing was answered on a shown window.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

PING=${2:-}
[ -n "$PING" ] && [ -x "$PING" ] || { echo "usage: $0 PATH-TO-arithquiz_probe PATH-TO-x11_ping" >&2; exit 2; }

LIMIT=10000

# hold KEY SECONDS : keeps a key down, so that the X server repeats it.
hold() {
    xdotool keydown "$1" || fail "could not press $1"
    sleep "$2"
    xdotool keyup "$1" || fail "could not release $1"
}

# answers : the program's event loop answers within 2 s.
answers() {
    "$PING" "$1" 2000 || fail "the program did not answer within 2 s (x11_ping status $?)"
}

field_length_is() {
    [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null | wc -m)" -eq "$1" ]
}

field_longer_than() {
    [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null | wc -m)" -gt "$1" ]
}

clipboard_starts_with_zhe() {
    [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null | head -c 2)" = "ж" ]
}

start_display
start_program
wait_window "Арифметическая прогрессия"
form=$WIN

# ---- the X server repeats a held key (else the rest proves nothing)
activate "$form"
hold a 1.5
press "$form" ctrl+a ctrl+c
poll 5 field_longer_than 5 ||
    fail "a held key gave [$(timeout 5 xclip -o -selection clipboard)]: the X server does not repeat keys"
log "a held key repeated: $(timeout 5 xclip -o -selection clipboard | wc -m) characters"
press "$form" ctrl+a BackSpace

# ---- 50 MB with line breaks through the clipboard into the surname box
big="$E2E_TMP/big.txt"
awk 'BEGIN { line = sprintf("%0999d", 0); gsub(/0/, "ж", line); for (i = 0; i < 26000; i++) print line }' >"$big"
[ "$(stat -c %s "$big")" -gt 50000000 ] || fail "the text to paste is not 50 MB"
start_helper xclip -quiet -selection clipboard -i "$big"
poll 10 clipboard_starts_with_zhe || fail "xclip did not take the clipboard"
before=$(wc -l <"$E2E_TMP/stderr")
press "$form" ctrl+v
answers "$form"
log "stderr grew by $(($(wc -l <"$E2E_TMP/stderr") - before)) lines"
[ $(($(wc -l <"$E2E_TMP/stderr") - before)) -lt 5 ] || fail "the paste filled stderr: $(tail -n 3 "$E2E_TMP/stderr")"
press "$form" ctrl+a ctrl+c
poll 10 field_length_is "$LIMIT" ||
    fail "the surname box holds $(timeout 5 xclip -o -selection clipboard | wc -m) characters, want $LIMIT"
timeout 5 xclip -o -selection clipboard | grep -q "ж ж" || fail "the pasted line break is not a space"
press "$form" ctrl+a BackSpace
type_text "$form" "Пупкин"
expect_field "$form" "Пупкин"
log "50 MB paste: $LIMIT characters on one line, the program answers"

# ---- Enter held down on the registration window
activate "$form"
hold Return 2.5
wait_window "Вопрос 1"
expect_windows 5 "Вопрос 1" "Время"
answers "$WIN"
program_running || fail "the program ended while Enter was held"
log "held Enter on the registration window: Start only"
press "$WIN" Return
wait_window "Вопрос 2"
expect_windows 10 "Вопрос 2" "Время"

# ---- a double click on Next: the second click presses nothing
sleep "$DOUBLE_CLICK_S" # a click before that would be held back too
control_geometry "$WIN" BitBtn1
read -r left top _ <<<"$CONTROL"
xdotool mousemove --window "$WIN" $((left + 30)) $((top + 12)) \
    click --repeat 2 --delay 120 1 || fail "could not double-click Next"
wait_window "Вопрос 3"
q3=$WIN
# Once the program answers a ping sent after both clicks, it has handled them
# and asked for any window they showed; once openbox answers after that, it
# has mapped it. Question 4 would be up by then.
answers "$q3"
poll 5 wm_answers || fail "openbox does not answer requests"
expect_windows 5 "Вопрос 3" "Время"
log "double click on Next: one question on"
snap double-click >/dev/null

# ---- the hidden question 1 mapped again from outside, its right option clicked
q1=$(xdotool search --name '^Вопрос 1$' | head -n 1)
[ -n "$q1" ] || fail "no window of question 1 to map"
xdotool windowmap --sync "$q1" || fail "could not map question 1 again"
sleep "$DOUBLE_CLICK_S"
click_control "$q1" RadioButton1 # the right one
click_control "$q1" BitBtn1      # and its Next
answers "$q3"
snap hidden-window-clicked >/dev/null
xdotool windowunmap --sync "$q1" || fail "could not unmap question 1 again"
expect_windows 5 "Вопрос 3" "Время"

press "$WIN" Return
wait_window "Вопрос 4"

# ---- keypad Enter and Space held down: each goes on by one question
# (A key pressed within the double-click interval after its window appeared
# presses nothing: the pupil holds it down a moment later.)
activate "$WIN"
sleep "$DOUBLE_CLICK_S"
hold KP_Enter 2
wait_window "Вопрос 5"
expect_windows 5 "Вопрос 5" "Время"
activate "$WIN"
sleep "$DOUBLE_CLICK_S"
hold space 2
wait_window "Вопрос 6"
expect_windows 5 "Вопрос 6" "Время"
log "held keypad Enter and Space: one question each"

# ---- six quick Enters 30 ms apart: the first goes on; the others come within
# the double-click interval of the question it showed, and press nothing
activate "$WIN"
sleep "$DOUBLE_CLICK_S"
xdotool key --delay 30 Return Return Return Return Return Return || fail "could not press Enter six times"
wait_window "Вопрос 7"
answers "$WIN" # every key has been handled
expect_windows 5 "Вопрос 7" "Время"
log "six Enters 30 ms apart: one question on"

for n in 7 8 9; do
    press "$WIN" Return
    wait_window "Вопрос $((n + 1))"
done

# ---- Enter held down on the last question
activate "$WIN"
sleep "$DOUBLE_CLICK_S"
hold Return 2.5
wait_window "Результат"
expect_windows 5 "Результат"
answers "$WIN"
program_running || fail "Enter held on the last question ended the program"
press "$WIN" Return
wait_program_exit 20
[ "$EXIT_STATUS" -eq 0 ] || fail "Enter on Exit of the result window: status $EXIT_STATUS"
expect_result "surname=Пупкин class= score=0 shown=1"
exit 0
