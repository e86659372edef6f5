#!/usr/bin/env bash
# A teacher's set of three questions (a subscript, a picture, two to four
# options), on a real display, as a pupil answers it:
#  1. in the file's order: three question windows, then the result; the
#     record names the set by its title and the SHA-256 of its file, and
#     holds the answers in the file's numbering;
#  2. shuffled (questions/shuffle=all in the school's settings): the pupil
#     takes the first option shown on each window; the record's answers,
#     mapped back through the order it says was shown, are exactly those
#     options of the file, and the score counts the right ones among them;
#  3. a set with a mistake: the quiz does not start; the problem stands on
#     stderr as FILE:LINE: message, and the window saying so closes;
#  4. the set named only in the school's settings (questions/file): three
#     windows and the result, Enter all the way; a shuffle value the program
#     does not know: refused, naming the settings file.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

set_folder="$E2E_TMP/set"
mkdir -p "$set_folder" "$E2E_TMP/xdg/arithquiz"
set_file="$set_folder/9a.gift"
cat >"$set_file" <<'EOF'
// Проверочная работа, 9 А
$CATEGORY: Прогрессии, 9 А

::Разность::[html]Найдите разность арифметической прогрессии, если a<sub>1</sub> \= 3 и a<sub>2</sub> \= 7. {
    =4
    ~-4
    ~10
    ~3
}

::Сумма::Чему равна сумма 1 + 3 + 5 + 7? {
    ~12
    =16
    ~7
}

::График::[html]Какая из точек <img src="points.png"> лежит на прямой y \= 2x + 1? {
    ~A
    =C
}
EOF
convert -size 200x100 xc:'#c0c0c0' -fill black -draw "line 10,90 190,10" -draw "circle 40,60 44,60" \
    -draw "circle 160,36 164,36" "$set_folder/points.png" || fail "ImageMagick could not draw the picture"
set_sha=$(sha256sum "$set_file" | cut -d' ' -f1)

# The right option of each question in the file's numbering, and how many
# options it has.
RIGHT=(1 2 2)
OPTIONS=(4 3 2)

# The options of the window FORM, as the program printed them.
options_of() {
    awk -v form="$1" '$1 == "control" && $2 == form && $3 ~ /^RadioButton/ { print $3 }' "$E2E_TMP/stdout" | sort -u
}

field() { /usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$1" "$2"; }

one_record_in() { [ "$(find "$1" -maxdepth 1 -name '*.json' | wc -l)" -eq 1 ]; }
# the_record FOLDER : waits for the quiz's delivery to put its one record there.
the_record() {
    local records
    poll 20 one_record_in "$1" || true
    records=$(find "$1" -maxdepth 1 -name '*.json')
    [ "$(wc -l <<<"$records")" -eq 1 ] && [ -n "$records" ] || fail "want one record in $1, got: $records"
    RECORD=$records
}


start_display

# ---- 1. the file's order: right, wrong, right
folder="$E2E_TMP/class1"
mkdir -p "$folder"
"$PROGRAM" --init-results "$folder" >/dev/null || fail "--init-results $folder"
start_quiz "$folder" -- --questions "$set_file"
register_pupil "Зайцева" "9 А" "Прогрессии, 9 А"
CLICKED=(1 3 2)
for n in 1 2 3; do
    wait_window "Вопрос $n"
    expect_windows 10 "Вопрос $n" "Время"
    form_titled "Вопрос $n"
    got=$(options_of "$FORM" | wc -l)
    [ "$got" -eq "${OPTIONS[n - 1]}" ] || fail "question $n shows $got options, want ${OPTIONS[n - 1]}"
    click_control "$WIN" "RadioButton${CLICKED[n - 1]}"
    click_control_button "$WIN" BitBtn1
done
wait_gone "Вопрос 3"
leave_result "Результат: Прогрессии, 9 А"
expect_result "surname=Зайцева class=9 А score=2 shown=1"
the_record "$folder"
[ "$(field "$RECORD" 'd["set"]["title"]')" = "Прогрессии, 9 А" ] || fail "the record's set title"
[ "$(field "$RECORD" 'd["set"]["sha256"]')" = "$set_sha" ] || fail "the record's set SHA-256"
[ "$(field "$RECORD" '[q["chosen"] for q in d["questions"]]')" = "[1, 3, 2]" ] || fail "the answers in the record"
[ "$(field "$RECORD" '[q["right"] for q in d["questions"]]')" = "[True, False, True]" ] || fail "right and wrong"
[ "$(field "$RECORD" '[("shown" in q, "optionsShown" in q) for q in d["questions"]]')" = \
    "[(False, False), (False, False), (False, False)]" ] || fail "an order recorded for a set shown as it is"
log "the file's order: score 2, the record in the file's numbering"

# ---- 2. shuffled: the first option shown on every window
printf '[questions]\nshuffle=all\n' >"$E2E_TMP/xdg/arithquiz/arithquiz.conf"
folder="$E2E_TMP/class2"
mkdir -p "$folder"
"$PROGRAM" --init-results "$folder" >/dev/null || fail "--init-results $folder"
start_quiz "$folder" -- --questions "$set_file"
register_pupil "Шубин" "9 А" "Прогрессии, 9 А"
for n in 1 2 3; do
    wait_window "Вопрос $n"
    click_control "$WIN" RadioButton1
    click_control_button "$WIN" BitBtn1
done
wait_gone "Вопрос 3"
leave_result "Результат: Прогрессии, 9 А"
result=$(result_line)
the_record "$folder"
[ "$(field "$RECORD" 'sorted(q["shown"] for q in d["questions"])')" = "[1, 2, 3]" ] ||
    fail "the places shown are not 1, 2, 3: $(field "$RECORD" '[q.get("shown") for q in d["questions"]]')"
score=0
for q in 0 1 2; do
    shown=$(field "$RECORD" "sorted(d['questions'][$q]['optionsShown'])")
    want=$(seq -s ', ' 1 "${OPTIONS[q]}")
    [ "$shown" = "[$want]" ] || fail "question $((q + 1)): options shown $shown, want a permutation of [$want]"
    first=$(field "$RECORD" "d['questions'][$q]['optionsShown'][0]")
    chosen=$(field "$RECORD" "d['questions'][$q]['chosen']")
    [ "$chosen" = "$first" ] || fail "question $((q + 1)): chosen $chosen, but the option shown first was $first"
    [ "$first" -eq "${RIGHT[q]}" ] && score=$((score + 1))
    right=$(field "$RECORD" "d['questions'][$q]['right']")
    [ "$right" = "$([ "$first" -eq "${RIGHT[q]}" ] && echo True || echo False)" ] ||
        fail "question $((q + 1)): right is $right for option $first"
done
[ "$result" = "result: surname=Шубин class=9 А score=$score shown=1" ] ||
    fail "shuffled: the result window says [$result], the record's answers make $score"
[ "$(field "$RECORD" 'd["score"]')" = "$score" ] || fail "shuffled: the record's score"
log "shuffled: $(field "$RECORD" '[(q["shown"], q["optionsShown"], q["chosen"]) for q in d["questions"]]'), score $score"
rm "$E2E_TMP/xdg/arithquiz/arithquiz.conf"

# ---- 3. a set with two right answers on line 2: refused
bad="$set_folder/bad.gift"
printf '// неверный набор\nВопрос {=1 =2 ~3}\n' >"$bad"
start_quiz "$E2E_TMP/class3" -- --questions "$bad"
wait_window "Тест"
grep -qxF "$bad:2: у вопроса 2 верных варианта, а нужен один; несколько верных отмечаются весами: ~%50%первый ~%50%второй" "$E2E_TMP/stderr" ||
    fail "the problem is not on stderr as FILE:LINE: message"
expect_windows 5 "Тест"
press "$WIN" Return
wait_program_exit 20
[ "$EXIT_STATUS" -eq 1 ] || fail "a refused set: status $EXIT_STATUS, want 1"
log "a bad set: refused with its line"

# ---- 4. the school's settings
conf="$E2E_TMP/xdg/arithquiz/arithquiz.conf"
printf '[questions]\nfile=%s\nminutes=2\n' "$set_file" >"$conf"
start_quiz "$E2E_TMP/class4"
wait_window "Прогрессии, 9 А" # the teacher's set names the registration window
press "$WIN" Return
for n in 1 2 3; do
    wait_window "Вопрос $n"
    press "$WIN" Return
done
leave_result "Результат: Прогрессии, 9 А"
expect_result "surname= class= score=0 shown=1"
printf '[questions]\nfile=%s\nshuffle=sometimes\n' "$set_file" >"$conf"
start_quiz "$E2E_TMP/class5"
wait_window "Тест"
grep -qxF "$conf: questions/shuffle=sometimes: допускаются none, options и all" "$E2E_TMP/stderr" ||
    fail "an unknown shuffle value is not refused by name: $(cat "$E2E_TMP/stderr")"
press "$WIN" Return
wait_program_exit 20
[ "$EXIT_STATUS" -eq 1 ] || fail "a refused setting: status $EXIT_STATUS, want 1"
log "the school's settings: the set from questions/file; an unknown shuffle refused"
exit 0
