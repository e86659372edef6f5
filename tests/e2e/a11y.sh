#!/usr/bin/env bash
# What a screen reader finds in the quiz, read through AT-SPI (Qt's
# accessibility bridge) as a screen reader such as Orca gets it:
#  - the edit boxes are named by the labels beside them and hold what was typed,
#    Start and Exit by their captions;
#  - every option of question 1 by its caption, question 3's options (drawn as
#    formulas in a picture) by the formula in their row, question 5's text with
#    its indices after their letters;
#  - the clock window's description tells the elapsed and the remaining time in
#    one sentence and follows the clock.
# The test runs on a session bus of its own; at-spi2-core starts the
# accessibility bus on it, and both end with the test.
if [ -z "${A11Y_SESSION_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "dbus-run-session is missing (package dbus-daemon)" >&2; exit 2; }
    exec env A11Y_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

TREE_READER=$(dirname "$0")/a11y_tree.py
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    fail "Debian's python3 cannot import pyatspi (package python3-pyatspi)"
[ -x /usr/libexec/at-spi-bus-launcher ] || fail "at-spi-bus-launcher is missing (package at-spi2-core)"

TREE=
# read_tree TITLE : the accessible tree of that window into TREE, without the
# depth column ("ROLE<tab>NAME<tab>DESCRIPTION<tab>TEXT" a line).
read_tree() {
    local out
    out=$(/usr/bin/python3 "$TREE_READER" "$PROGRAM_PID" "$1" 2>"$E2E_TMP/tree.err") || return 1
    printf '%s\n' "$out" >"$E2E_TMP/tree.txt"
    TREE=$(cut -f2- <<<"$out")
}

tree_has() { # TITLE LINE
    read_tree "$1" && grep -qxF -- "$2" <<<"$TREE"
}

# expect_object TITLE ROLE NAME [DESCRIPTION [TEXT]] : waits until the window
# has an object with exactly these fields.
expect_object() {
    local title=$1 line
    line=$(printf '%s\t%s\t%s\t%s' "$2" "$3" "${4:-}" "${5:-}")
    poll 20 tree_has "$title" "$line" ||
        fail "\"$title\" has no object [$(tr '\t' '|' <<<"$line")]; its tree:
$(tr '\t' '|' <"$E2E_TMP/tree.txt" 2>/dev/null) $(cat "$E2E_TMP/tree.err" 2>/dev/null)"
}

# expect_options TITLE NAME... : the window's options, in order, are named so.
expect_options() {
    local title=$1 want got
    shift
    want=$(printf '%s\n' "$@")
    poll 20 read_tree "$title" || fail "no accessible tree for \"$title\": $(cat "$E2E_TMP/tree.err")"
    got=$(awk -F'\t' '$1 == "radio button" { print $2 }' <<<"$TREE")
    [ "$got" = "$want" ] || fail "options of \"$title\": want [$(echo $want)], got [$(echo $got)]"
}

start_display
# The accessibility bus starts on demand, with the session bus's environment:
# give it this test's display and runtime folder, where it keeps its socket
# (else it is ~/.cache/at-spi/bus, which tests running side by side share).
dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR ||
    fail "could not pass the display to the session bus"
start_program QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# ---- registration
REG="Арифметическая прогрессия"
wait_window "$REG"
form=$WIN
expect_object "$REG" frame "$REG"
type_text "$form" "Иванов"
press "$form" Tab
type_text "$form" "5 Б"
expect_object "$REG" text "Фамилия" "" "Иванов"
expect_object "$REG" text "Класс" "" "5 Б"
expect_object "$REG" "push button" "Начать"
expect_object "$REG" "push button" "Выход"
press "$form" Return

# ---- question 1 and the clock
wait_window "Вопрос 1"
q1=$WIN
expect_object "Вопрос 1" label "Арифметическая прогрессия - это числовая последовательность, в которой каждый член, начиная со второго, равен предыдущему"
expect_options "Вопрос 1" "сложенному с одним и тем же числом" "умноженному на одно и то же число" \
    "разделенному на одно и то же число" "возведенному в квадрат"
expect_object "Вопрос 1" "push button" "Далее"

wait_window "Время"
CLOCK_SENTENCE='^Прошло ([0-9]+) мин\. ([0-9]+) сек\., осталось ([0-9]+) мин\. ([0-9]+) сек\.$'
# clock_shows_at_least SECONDS : the clock window's description is a true
# sentence (the two times add up to the ten minutes) with that much gone.
clock_shows_at_least() {
    read_tree "Время" || return 1
    local role name description
    IFS=$'\t' read -r role name description _ <<<"$(head -n 1 <<<"$TREE")"
    CLOCK_SAID=$description
    [ "$role" = frame ] && [ "$name" = "Время" ] || return 1
    [[ $description =~ $CLOCK_SENTENCE ]] || return 1
    local gone=$((BASH_REMATCH[1] * 60 + BASH_REMATCH[2])) left=$((BASH_REMATCH[3] * 60 + BASH_REMATCH[4]))
    [ "${BASH_REMATCH[2]}" -lt 60 ] && [ "${BASH_REMATCH[4]}" -lt 60 ] && [ $((gone + left)) -eq 600 ] &&
        [ "$gone" -ge "$1" ]
}
CLOCK_SAID=
poll 20 clock_shows_at_least 1 || fail "clock description after Start: [$CLOCK_SAID]"
first=$CLOCK_SAID
poll 20 clock_shows_at_least 3 || fail "clock description does not follow the clock: [$first], then [$CLOCK_SAID]"
log "clock: [$first], later [$CLOCK_SAID]"

# ---- question 3 (formulas in a picture) and question 5 (indices)
press "$q1" Return
wait_window "Вопрос 2"
press "$WIN" Return
wait_window "Вопрос 3"
q3=$WIN
expect_options "Вопрос 3" "a n = a 1 · d(n − 1)" "a n = a 1 + d(n − 1)" "a n = a 1 ÷ d(n − 1)" "a n = d + a 1(n − 1)"
press "$q3" Return
wait_window "Вопрос 4"
press "$WIN" Return
wait_window "Вопрос 5"
expect_object "Вопрос 5" label "Первый член арифметической прогрессии а 1 ; a 2 ; 4; 8;... равен"

# ---- through to the end
for n in $(seq 5 10); do
    wait_window "Вопрос $n"
    press "$WIN" Return
done
wait_window "Результат"
press "$WIN" Return
wait_program_exit 20
[ "$EXIT_STATUS" -eq 0 ] || fail "the program ended with status $EXIT_STATUS"
exit 0
