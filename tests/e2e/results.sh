#!/usr/bin/env bash
# The results folder on a real display, as a pupil and a taskbar meet it:
#  1. a pupil answers one question and the program is closed from its taskbar
#     entry mid-quiz: one record, ended early, with that answer;
#  2. a whole quiz into a folder that does not exist: the result window shows
#     the red line under its blue ones, and the record is kept in the pupil's
#     outbox;
#  3. the same quiz into a folder that works: no red line, its record there;
#     the one kept in the outbox in step 2 stays kept for its own folder;
#  4. the X server goes away mid-quiz (a logout that ends the display first):
#     one record, ended early.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# red_pixels ID : how many pure red pixels the screen shows in the band of
# the window's client area where the red line stands (under the blue lines).
red_pixels() {
    local x y w h
    read -r x y w h <<<"$(client_geometry "$1")"
    import -window root -crop "640x32+$((x + 20))+$((y + 158))" +repage -depth 8 txt:- 2>/dev/null | grep -c '#FF0000'
}

red_line_shown() { [ "$(red_pixels "$WIN")" -gt 100 ]; }

records_in() { find "$1" -maxdepth 1 -type f -name '*.json' 2>/dev/null | wc -l; }
# records_are FOLDER N : true once N records have been delivered into FOLDER.
records_are() { [ "$(records_in "$1")" -eq "$2" ]; }
prepare() { "$PROGRAM" --init-results "$1" >/dev/null || fail "--init-results $1"; }

json_field() { /usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$1" "$2"; }

start_display

# ---- 1. closed from the taskbar mid-quiz
folder="$E2E_TMP/class"
prepare "$folder"
start_quiz "$folder"
register_pupil "Петрова" "7 А"
wait_window "Вопрос 1"
click_control "$WIN" RadioButton1 # the right answer
press "$WIN" Return
wait_window "Вопрос 2"
[ "$(records_in "$folder")" -eq 0 ] || fail "a record before the quiz ended"
# The entry as a taskbar lists it: the window manager's client named "Тест".
entry=$(wmctrl -l -p | awk -v pid="$PROGRAM_PID" '$3 == pid && $5 == "Тест" && NF == 5 { print $1 }')
[ -n "$entry" ] || fail "no taskbar entry \"Тест\""
wmctrl -i -c "$entry" || fail "could not close the taskbar entry"
wait_program_exit 20
[ "$EXIT_STATUS" -eq 0 ] || fail "closed from the taskbar: status $EXIT_STATUS"
poll 20 records_are "$folder" 1 || fail "closed from the taskbar: $(records_in "$folder") records, want 1"
record=$(find "$folder" -name '*.json')
[ "$(json_field "$record" 'd["ended"]')" = "ended early" ] || fail "the record is not marked ended early"
[ "$(json_field "$record" 'd["score"]')" = 1 ] || fail "the record's score is not 1"
[ "$(json_field "$record" 'd["questions"][0]["chosen"]')" = 1 ] || fail "the record lost the first answer"
[ "$(json_field "$record" 'd["surname"]')" = "Петрова" ] || fail "the record's surname"
log "closed from the taskbar: one record, ended early"

# ---- 2. a folder that does not exist
start_quiz "$E2E_TMP/no-such-folder"
register_pupil "Орлов" "7 А"
for n in $(seq 1 10); do
    wait_window "Вопрос $n"
    press "$WIN" Return
done
wait_window "Результат"
poll 10 red_line_shown || fail "no red line on the result window ($(red_pixels "$WIN") red pixels)"
red=$(red_pixels "$WIN")
click_control_button "$WIN" BitBtn2
wait_program_exit 20
[ "$EXIT_STATUS" -eq 0 ] || fail "Exit after a failed write: status $EXIT_STATUS"
kept=$(records_in "$E2E_TMP/home/data/ArithmeticQuiz/outbox")
[ "$kept" -eq 1 ] || fail "the record is not kept in the pupil's outbox ($kept found)"
[ ! -e "$E2E_TMP/no-such-folder" ] || fail "the program made the results folder"
log "missing folder: red line ($red red pixels), record kept in the pupil's outbox"

# ---- 3. a folder that works: no red line
start_quiz "$folder"
register_pupil "Сидоров" "7 А"
for n in $(seq 1 10); do
    wait_window "Вопрос $n"
    press "$WIN" Return
done
wait_window "Результат"
poll 10 records_are "$folder" 2 || fail "want 2 records after the last Next: $(records_in "$folder")"
red=$(red_pixels "$WIN")
[ "$red" -eq 0 ] || fail "a red line although the record was written ($red red pixels)"
click_control_button "$WIN" BitBtn2
wait_program_exit 20
[ "$(records_in "$E2E_TMP/home/data/ArithmeticQuiz/outbox")" -eq 1 ] ||
    fail "the record kept for the missing folder went elsewhere: $(ls "$E2E_TMP/home/data/ArithmeticQuiz/outbox")"
grep -qxF "$E2E_TMP/no-such-folder" "$E2E_TMP"/home/data/ArithmeticQuiz/outbox/*.folder ||
    fail "the outbox does not say which folder its record is for"
log "working folder: no red line, its record there; the one kept for the missing folder stays kept for it"

# ---- 4. the display ends under a started quiz (the last step: it ends the display)
late="$E2E_TMP/late"
prepare "$late"
# Qt then ends the program with exit() from inside its message loop, so what
# Qt's libraries hold is never freed: under the sanitizers, no leak check.
start_quiz "$late" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
register_pupil "Белов" "7 А"
wait_window "Вопрос 1"
click_control "$WIN" RadioButton1
stop_pid "$WM_PID"
kill -KILL "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null
XVFB_PID=
wait_program_exit 20
[ "$EXIT_STATUS" -ne 0 ] || fail "the program did not notice the display end"
poll 20 records_are "$late" 1 || fail "the display ended: $(records_in "$late") records, want 1"
record=$(find "$late" -name '*.json')
[ "$(json_field "$record" 'd["ended"]')" = "ended early" ] || fail "the display ended: not marked ended early"
[ "$(json_field "$record" 'd["score"]')" = 1 ] || fail "the display ended: the score is not 1"
log "display ended mid-quiz: one record, ended early"
exit 0
