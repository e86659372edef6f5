#!/usr/bin/env bash
# A question bank as a learning platform exports it (a category, [html] with
# paragraphs, bold, italic, escaped attributes and entities, feedback, TeX,
# a @@PLUGINFILE@@ picture larger than its place, an essay), checked and then
# taken by a pupil on a real display with typed keys: one right option,
# true/false, a number typed with a comma, a short answer in capitals with
# ё, several right options ticked, a number typed wrong. The check gives
# notices only; the windows are the design's (700 x 400, Next in its place);
# the record holds what was ticked and typed, the weights, the skipped essay,
# and the score the answer key below says.
#   SHOTS=DIR keeps a screenshot of each window there (at QT_SCALE_FACTOR, if set).
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

folder="$E2E_TMP/set"
mkdir -p "$folder" "$E2E_TMP/xdg/arithquiz"
set_file="$folder/bank.gift"
cp "$(dirname "$0")/data/platform_bank.gift" "$set_file"
convert -size 900x300 xc:'#e0e0ff' -fill black -draw "line 60,280 840,20" -draw "circle 450,150 456,150" \
    "$folder/graph.png" || fail "ImageMagick could not draw the picture"

# ---- the check: notices only, the essay skipped
QT_QPA_PLATFORM=offscreen "$PROGRAM" --check-questions "$set_file" >"$E2E_TMP/check" 2>&1 ||
    fail "the check refused the bank: $(cat "$E2E_TMP/check")"
grep -qxF "OK: 6 вопросов (пропущено 1: строка 39 — эссе)" "$E2E_TMP/check" ||
    fail "the check's summary: $(cat "$E2E_TMP/check")"
[ "$(grep -c ': замечание: ' "$E2E_TMP/check")" -eq 2 ] || fail "want two notices: $(cat "$E2E_TMP/check")"
# Besides the notices and the summary only the line naming the guide's section on them.
grep -v -e ': замечание: ' -e '^OK: ' -e '^Что значат эти строки и что исправить: «Руководство учителя»' \
    "$E2E_TMP/check" && fail "the check printed more than notices"
log "the check: $(tail -n 1 "$E2E_TMP/check")"

field() { /usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$1" "$2"; }

# Typed into a window just shown by a click or key: after the interval in
# which the window takes no keys (the second half of a double click).
type_answer() {
    sleep "$DOUBLE_CLICK_S"
    type_text "$@"
}

shot() {
    [ -n "${SHOTS:-}" ] || return 0
    mkdir -p "$SHOTS"
    import -window "$WIN" "$SHOTS/$1.png" 2>/dev/null || fail "no screenshot of $1"
}

start_display
results="$E2E_TMP/class"
mkdir -p "$results"
"$PROGRAM" --init-results "$results" >/dev/null || fail "--init-results $results"
start_quiz "$results" -- --questions "$set_file"
# The registration window is titled with the set's own name.
wait_window "Арифметическая"
register_pupil "Зайцева" "9 Б" "Арифметическая"

# 1. one right option: the first, 4 (right)
wait_window "Вопрос 1"
form_titled "Вопрос 1"
shot choice
click_control "$WIN" RadioButton1
click_control_button "$WIN" BitBtn1
# 2. true/false: "Верно" (right)
wait_window "Вопрос 2"
shot truefalse
click_control "$WIN" RadioButton1
click_control_button "$WIN" BitBtn1
# 3. a number, typed with a comma and spaces: 29 (right)
wait_window "Вопрос 3"
form_titled "Вопрос 3"
control_place "$FORM" Edit1 >/dev/null || fail "no edit box on the numeric question"
type_answer "$WIN" " 29,0 "
shot number
press "$WIN" Return
# 4. a short answer in capitals, with spaces (right)
wait_window "Вопрос 4"
type_answer "$WIN" "  РАЗНОСТЬ "
shot short
press "$WIN" Return
# 5. several right ones: both ticked, the wrong one left (right)
wait_window "Вопрос 5"
shot several-empty
click_control "$WIN" CheckBox1
click_control "$WIN" CheckBox2
shot several
click_control_button "$WIN" BitBtn1
# 6. the picture scaled into its place; a number typed wrong: 3
wait_window "Вопрос 6"
shot picture
type_answer "$WIN" "3"
press "$WIN" Return
wait_gone "Вопрос 6"
leave_result "Результат: Арифметическая"
expect_result "surname=Зайцева class=9 Б score=5 shown=1"

poll 20 test -n "$(find "$results" -maxdepth 1 -name '*.json')" || fail "no record delivered"
RECORD=$(find "$results" -maxdepth 1 -name '*.json')
[ "$(field "$RECORD" 'd["formatVersion"]')" = 3 ] || fail "the record's format version"
[ "$(field "$RECORD" 'd["set"]["title"]')" = "Арифметическая" ] || fail "the set's title: $(field "$RECORD" 'd["set"]["title"]')"
[ "$(field "$RECORD" 'd["set"]["sha256"]')" = "$(sha256sum "$set_file" | cut -d' ' -f1)" ] || fail "the set's SHA-256"
[ "$(field "$RECORD" 'd["set"]["skipped"]')" = "[{'kind': 'эссе', 'line': 39}]" ] ||
    fail "the skipped essay: $(field "$RECORD" 'd["set"].get("skipped")')"
[ "$(field "$RECORD" '[q["right"] for q in d["questions"]]')" = "[True, True, True, True, True, False]" ] ||
    fail "right and wrong: $(field "$RECORD" '[q["right"] for q in d["questions"]]')"
[ "$(field "$RECORD" '[q.get("kind", "") for q in d["questions"]]')" = \
    "['', 'truefalse', 'number', 'short', 'several', 'number']" ] || fail "the kinds in the record"
[ "$(field "$RECORD" '[q.get("typed") for q in d["questions"]]')" = \
    "[None, None, ' 29,0 ', '  РАЗНОСТЬ ', None, '3']" ] || fail "what was typed: $(field "$RECORD" '[q.get("typed") for q in d["questions"]]')"
[ "$(field "$RECORD" 'd["questions"][4]["chosenOptions"]')" = "[1, 2]" ] || fail "the ticked options"
[ "$(field "$RECORD" 'd["questions"][4]["weights"]')" = "[50, 50, -100]" ] || fail "the weights"
[ "$(field "$RECORD" 'd["score"]')" = 5 ] || fail "the record's score"
log "the bank taken: score 5 of 6, the record with what was typed and ticked"
exit 0
