#!/usr/bin/env bash
# The teacher's guide's pictures, drawn from the running program under Xvfb
# and openbox, so that they are redrawn whenever a window changes:
#
#   tools/guide/pictures.sh PROGRAM OUT [NAME.png...]     (PROGRAM: build/arithquiz_probe)
#
# writes OUT/NAME.png for every picture the guide shows; the NAMEs given (the
# list in tools/guide/CMakeLists.txt) must all be among them. To put them
# into the guide, give doc/guide/img as OUT and commit the files. Fails when
# a window it shows cannot be reached. make test runs it into the build
# folder (ctest e2e_guide_pictures) and says which of the guide's pictures
# no longer have the size of the window they show.
if [ -z "${A11Y_SESSION_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "dbus-run-session is missing (package dbus-daemon)" >&2; exit 2; }
    exec env A11Y_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
E2E=$(cd "$(dirname "$0")/../../tests/e2e" && pwd)
GUIDE_TESTS=$(cd "$(dirname "$0")/../../tests/guide" && pwd)
OUT=${2:?usage: $0 PROGRAM OUT [NAME.png...]}
EXPECTED=("${@:3}")
GUIDE_PICTURES=$(cd "$(dirname "$0")/../../doc/guide/img" && pwd)
source "$E2E/lib.sh"
e2e_init "$1"
PROGRAM=$(realpath "$PROGRAM")
mkdir -p "$OUT" || fail "cannot make $OUT"
OUT=$(cd "$OUT" && pwd)

# shot WINDOW NAME : the window (without the window manager's frame) as OUT/NAME.png.
shot() {
    import -window "$1" "$OUT/$2.png" || fail "could not take the picture $2 of window $1"
    log "drew $OUT/$2.png"
}

focus() {
    poll 10 /usr/bin/python3 "$E2E/a11y_table.py" "$PROGRAM_PID" "$TITLE" "$1" --focus ||
        fail "could not give \"$1\" the focus"
}

tree_has() { # LINE (role, name, description, text)
    /usr/bin/python3 "$E2E/a11y_tree.py" "$PROGRAM_PID" "$TITLE" 2>/dev/null | cut -f2- >"$E2E_TMP/tree.txt" &&
        grep -qF -- "$1" "$E2E_TMP/tree.txt"
}

expect_object() { # TEXT: a line of the window's accessible tree holds it
    poll 20 tree_has "$1" || fail "nothing in the window reads \"$1\""
}

DIR="$E2E_TMP/results/7 А"
/usr/bin/python3 "$GUIDE_TESTS/class.py" "$DIR" || fail "could not write the class folder"
printf '{"format": "arithquiz-result", "formatVersion": 1, "surn' >"$DIR/damaged.json"

start_display 1024x768x24

# ---- the sample report page: the PDF of the folder, its first page
"$PROGRAM" --summary "$DIR" --pdf "$E2E_TMP/report.pdf" >/dev/null 2>"$E2E_TMP/summary.err" ||
    fail "--summary --pdf: $(cat "$E2E_TMP/summary.err")"
pdftoppm -r 80 -f 1 -l 1 -png -singlefile "$E2E_TMP/report.pdf" "$OUT/report-page" ||
    fail "pdftoppm could not draw the report's first page"
log "drew $OUT/report-page.png"

# ---- the teacher's window
start_teacher "$DIR"
expect_object "Папка $DIR: записей 17, показано 17, не прочитано файлов 1."
focus "Поиск по фамилии"
type_text "$window" "иванов"
press "$window" Tab Down
expect_object "Иванов С., 7 А — тест «Арифметическая прогрессия»"
press "$window" shift+Tab ctrl+a BackSpace
press "$window" Tab
expect_object "Папка $DIR: записей 17, показано 17"
shot "$window" teacher-classes

focus "Поиск по фамилии"
type_text "$window" "орлов"
press "$window" Tab Down
expect_object "Орлов И., 7 А — тест «Арифметическая прогрессия»"
shot "$window" teacher-flags

# The analysis of the whole folder: the search cleared first.
focus "Поиск по фамилии"
press "$window" ctrl+a BackSpace Tab
expect_object "Папка $DIR: записей 17, показано 17"
press "$window" ctrl+Tab ctrl+Tab
expect_object "По ответам: средний балл"
shot "$window" teacher-questions
press "$window" ctrl+q
wait_program_exit 20
[ "$EXIT_STATUS" -eq 0 ] || fail "the teacher's window ended with status $EXIT_STATUS"

# ---- the lesson tab: a lesson under way, one machine silent
LESSON="$E2E_TMP/results/8 В"
/usr/bin/python3 "$GUIDE_TESTS/class.py" "$LESSON" --lesson || fail "could not write the lesson's folder"
start_teacher "$LESSON"
expect_object "Папка $LESSON: записей 2"
focus "Поиск по фамилии"
press "$window" Tab ctrl+Tab
expect_object "начали 8, закончили 2, нет связи 1"
shot "$window" teacher-lesson
press "$window" ctrl+q
wait_program_exit 20
[ "$EXIT_STATUS" -eq 0 ] || fail "the teacher's window ended with status $EXIT_STATUS"

# ---- the pupil's result window when the folder is not ready: the record kept
# on the machine, one red line
SET=$E2E_TMP/set
mkdir -p "$SET" "$E2E_TMP/xdg" "$E2E_TMP/unprepared"
printf '// ::Проверочная, 7 А::\n::Разность::Найдите разность прогрессии 3, 7, 11, … {\n    =4\n    ~3\n    ~7\n}\n' >"$SET/one.gift"
start_quiz "$E2E_TMP/unprepared" -- --questions "$SET/one.gift"
register_pupil "Иванов" "7 А" "Проверочная, 7 А"
wait_window "Вопрос 1"
click_control "$WIN" RadioButton1
click_control_button "$WIN" BitBtn1
wait_window "Результат: Проверочная, 7 А"
kept_said() { grep -q 'result(s) kept in' "$E2E_TMP/stderr"; }
poll 20 kept_said || fail "the quiz did not say the record was kept on the machine"
# The line is on stderr as the window shows it; let the window draw it.
sleep 1
shot "$WIN" pupil-kept
leave_result "Результат: Проверочная, 7 А"

# ---- the window a pupil sees for a set with a problem
printf '// неверный набор\n::Сумма::Чему равна сумма 1 + 3 + 5 + 7? {=16 =12 ~7}\n' >"$SET/9a.gift"
# Named as a teacher would give it, from the set's folder.
cd "$SET" || fail "cannot enter $SET"
start_quiz "$E2E_TMP/unprepared" -- --questions 9a.gift
wait_window "Тест"
sleep 1
shot "$WIN" pupil-refused
press "$WIN" Escape
wait_program_exit 20

for name in "${EXPECTED[@]}"; do
    [ -s "$OUT/$name" ] || fail "the guide shows $name, which this script does not draw"
    # A window whose size changed: the guide's picture of it is out of date.
    if [ "$OUT" != "$GUIDE_PICTURES" ] && [ "$name" != report-page.png ]; then
        drawn=$(identify -format '%wx%h' "$OUT/$name")
        kept=$(identify -format '%wx%h' "$GUIDE_PICTURES/$name" 2>/dev/null)
        [ "$drawn" = "$kept" ] ||
            log "NOTE: doc/guide/img/$name is $kept, the window is $drawn now: redraw the pictures ($0 PROGRAM doc/guide/img)"
    fi
done
exit 0
