#!/usr/bin/env bash
# The teacher's window from the keyboard alone, on a folder of two question
# sets (the built-in ten and a teacher's five under the same title):
#  - the newest set is shown, alone, with its own maximum ("из 5");
#  - the set box (Alt+Т) shows the other set;
#  - the date box (Alt+Д) and the range's first day (Alt+С) show three days;
#  - the search (Alt+И), Tab into the table (its first row selected), Ctrl+E:
#    the record set aside with its reason, shown in the row;
#  - the report saved as PDF from the menu (Alt+Ф, D) holds the decision;
#  - Ctrl+Tab from the date box (a screenshot of the questions tab).
if [ -z "${A11Y_SESSION_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "dbus-run-session is missing (package dbus-daemon)" >&2; exit 2; }
    exec env A11Y_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

HERE=$(dirname "$0")
SET=$(cd "$HERE/../fixtures/own-set" && pwd)/progression.gift
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    fail "Debian's python3 cannot import pyatspi (package python3-pyatspi)"

DIR=$E2E_TMP/results/7a
mkdir -p "$DIR"
SHA=$(sha256sum "$SET" | cut -d' ' -f1)

# record FILE SURNAME CLASS MINUTES_AGO OWN CHOSEN : a record of the built-in
# ten (OWN 0) or of the teacher's set (OWN 1), each answer marked by its set's key.
record() {
    /usr/bin/python3 - "$SHA" "$@" <<'PY'
import datetime, json, os, sys
sha, file, surname, grade, minutes, own, chosen = sys.argv[1:8]
key = [2, 1, 3, 1, 2] if own == "1" else [1, 4, 2, 2, 3, 4, 2, 3, 1, 4]
chosen = [int(c) for c in chosen]
start = datetime.datetime.now().astimezone() - datetime.timedelta(minutes=int(minutes))
questions = [{"chosen": c or None, "right": c == k} for c, k in zip(chosen, key)]
record = {"format": "arithquiz-result", "formatVersion": 2,
          "set": {"title": "Арифметическая прогрессия", "sha256": sha if own == "1" else None},
          "surname": surname, "class": grade, "score": sum(q["right"] for q in questions),
          "questions": questions, "ended": "finished",
          "startTime": start.isoformat(timespec="seconds"),
          "endTime": (start + datetime.timedelta(seconds=300)).isoformat(timespec="seconds"),
          "secondsUsed": 300, "machine": "lab-01", "version": "1.0.0"}
if own != "1":  # the built-in ten in the first format, which names no set
    del record["set"]
    record["formatVersion"] = 1
with open(file + ".part", "w", encoding="utf-8") as out:
    json.dump(record, out, ensure_ascii=False)
os.rename(file + ".part", file)
PY
}

# Today is at least an hour old in this test's clock: records of "today" are
# made 40 minutes ago at most, three days ago at 12:00.
THREE_DAYS=$(( ($(date +%s) - $(date -d "$(date -d '3 days ago' +%F) 12:00" +%s)) / 60 ))
record "$DIR/a.json" "Иванов" "7 А" 40 0 1422342321 || fail "could not write a.json"
record "$DIR/b.json" "Петрова" "7 А" 35 0 1422342311 || fail "could not write b.json"
record "$DIR/c.json" "Смирнов" "7 Б" "$THREE_DAYS" 0 1422300000 || fail "could not write c.json"
record "$DIR/d.json" "Кузнецова" "7 А" 5 1 21312 || fail "could not write d.json"
record "$DIR/e.json" "Белов" "7 Б" 4 1 21122 || fail "could not write e.json"
# Only when both ran today (a run just after midnight would split them).
[ "$(date -d "40 minutes ago" +%F)" = "$(date +%F)" ] || { echo "too close to midnight" >&2; exit 77; }

start_display
dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR || fail "could not pass the display to the session bus"
start_program QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 HOME="$E2E_TMP" -- --teacher "$DIR" --set "$SET"
TITLE="Результаты теста — $DIR"
wait_window "$TITLE"
window=$WIN

TABLE=
read_table() {
    TABLE=$(/usr/bin/python3 "$HERE/a11y_table.py" "$PROGRAM_PID" "$TITLE" "$1" 2>"$E2E_TMP/table.err")
}
# Class, surname, score, mark, decision.
class_rows() {
    read_table "Записи учеников" && TABLE=$(cut -f1-3,5,12 <<<"$TABLE")
}
rows_are() {
    class_rows && [ "$TABLE" = "$1" ]
}
expect_rows() {
    poll 20 rows_are "$1" || fail "class table: want
$1
got
$TABLE $(cat "$E2E_TMP/table.err")"
}
T=$'\t'

# alt_key KEYSYM : Alt with a Cyrillic letter, an access key of the window.
# Pressed on the Russian layout itself: with a screen reader's bus the
# program takes the key after a round trip, when xdotool's switch to the
# layout's second group is over and the key would read as a Latin one.
alt_key() {
    setxkbmap -layout ru || fail "setxkbmap could not set the Russian layout"
    sleep 0.5
    press "$window" "alt+$1"
    sleep 0.5
    setxkbmap -layout us,ru || fail "setxkbmap could not set the keyboard layout back"
    sleep 0.5
}

# ---- the newest set alone, with its own maximum
expect_rows "7 А${T}Кузнецова${T}5 из 5${T}5${T}
7 Б${T}Белов${T}3 из 5${T}3${T}"
snap own-set >/dev/null

# ---- the set box: the built-in ten
alt_key Cyrillic_te
press "$window" Down
expect_rows "7 А${T}Иванов${T}8 из 10${T}4${T}
7 А${T}Петрова${T}9 из 10${T}5${T}"

# ---- the dates: the range from three days ago to today
alt_key Cyrillic_de
press "$window" Down Down
alt_key Cyrillic_es
xdotool type --delay 60 "$(date -d '3 days ago' +%d%m%Y)" || fail "could not type the date"
expect_rows "7 А${T}Иванов${T}8 из 10${T}4${T}
7 А${T}Петрова${T}9 из 10${T}5${T}
7 Б${T}Смирнов${T}5 из 10${T}2${T}"

# ---- a decision: the first row set aside, with its reason
alt_key Cyrillic_i
press "$window" Tab
press "$window" ctrl+e
wait_window "Исключить из итогов"
press "$WIN" ctrl+a
type_text "$WIN" "повтор"
press "$WIN" Return
expect_rows "7 А${T}Иванов${T}8 из 10${T}—${T}исключена: повтор
7 А${T}Петрова${T}9 из 10${T}5${T}
7 Б${T}Смирнов${T}5 из 10${T}2${T}"
[ -f "$DIR/.arithquiz-decisions" ] || fail "the decision was not kept in the teacher's own folder"
snap decision >/dev/null

# ---- the report as PDF, from the menu
PDF=$E2E_TMP/report.pdf
alt_key Cyrillic_ef
press "$window" d
wait_window "Сохранить отчёт в PDF"
press "$WIN" ctrl+a
type_text "$WIN" "$PDF"
press "$WIN" Return
poll 20 test -s "$PDF" || fail "no PDF was saved"
pdftotext -layout "$PDF" "$E2E_TMP/report.txt" || fail "pdftotext could not read the PDF"
grep -q "Решение учителя: исключена: повтор" "$E2E_TMP/report.txt" || fail "the PDF does not show the decision"
grep -q "Смирнов" "$E2E_TMP/report.txt" || fail "the PDF lacks a row shown"
! grep -q "Кузнецова" "$E2E_TMP/report.txt" || fail "the PDF holds a row of the set not shown"

# ---- Ctrl+Tab from the date box, twice: past the lesson to the questions
# (tst_report checks the tab each press shows)
alt_key Cyrillic_de
press "$window" ctrl+Tab ctrl+Tab
snap questions >/dev/null

press "$window" ctrl+q
wait_program_exit 20
[ "$EXIT_STATUS" -eq 0 ] || fail "the window ended with status $EXIT_STATUS"
exit 0
