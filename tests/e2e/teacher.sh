#!/usr/bin/env bash
# The teacher's window on a results folder, as a screen reader reads it
# (AT-SPI) and driven from the keyboard:
#  - the class table of a fixture folder: today's records by default, sorted by
#    class and surname, a planted record flagged, a damaged file listed apart;
#  - a record written while the window is open appears in the table;
#  - the surname search filters the table;
#  - the chosen pupil's answers: option chosen, right or wrong, the right option;
#  - a FIFO named like a record (a read from it would wait forever) leaves the
#    window answering and reading the folder: a record written after it appears.
# The test runs on a session bus of its own, as a11y.sh does.
if [ -z "${A11Y_SESSION_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "dbus-run-session is missing (package dbus-daemon)" >&2; exit 2; }
    exec env A11Y_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

HERE=$(dirname "$0")
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    fail "Debian's python3 cannot import pyatspi (package python3-pyatspi)"
[ -x /usr/libexec/at-spi-bus-launcher ] || fail "at-spi-bus-launcher is missing (package at-spi2-core)"

DIR=$E2E_TMP/results/7a
mkdir -p "$DIR"

# record FILE SURNAME CLASS DAYS_AGO ENDED SECONDS MACHINE SCORE CHOSEN... : a
# record of the first format, as the quiz writes it; CHOSEN "-" for none,
# "right" by the built-in answer key unless SCORE is "planted" (every answer
# marked right with none chosen, score 10).
record() {
    /usr/bin/python3 - "$@" <<'PY'
import datetime, json, os, sys
file, surname, grade, days, ended, seconds, machine, score = sys.argv[1:9]
chosen = [None if c == "-" else int(c) for c in sys.argv[9:]]
key = [1, 4, 2, 2, 3, 4, 2, 3, 1, 4]
start = datetime.datetime.now().astimezone() - datetime.timedelta(days=int(days))
if score == "planted":
    questions = [{"chosen": None, "right": True} for _ in key]
    score = 10
else:
    questions = [{"chosen": c, "right": c == k} for c, k in zip(chosen, key)]
    score = int(score)
record = {"format": "arithquiz-result", "formatVersion": 1, "surname": surname, "class": grade,
          "score": score, "questions": questions, "ended": ended,
          "startTime": start.isoformat(timespec="seconds"),
          "endTime": (start + datetime.timedelta(seconds=int(seconds))).isoformat(timespec="seconds"),
          "secondsUsed": int(seconds), "machine": machine, "version": "1.0.0"}
# Written whole, then renamed into place, as the quiz does.
with open(file + ".part", "w", encoding="utf-8") as out:
    json.dump(record, out, ensure_ascii=False)
os.rename(file + ".part", file)
PY
}

record "$DIR/a.json" "Иванов" "7 А" 0 finished 362 lab-03 7 1 4 2 2 3 4 2 1 2 1 || fail "could not write a.json"
record "$DIR/b.json" "Петрова" "7 А" 0 finished 295 lab-01 10 1 4 2 2 3 4 2 3 1 4 || fail "could not write b.json"
record "$DIR/c.json" "Смирнов" "7 Б" 0 time-out 600 lab-12 1 1 - - - - - - - - - || fail "could not write c.json"
record "$DIR/d.json" "Кузнецова" "7 А" 2 finished 400 lab-07 3 1 1 1 1 1 1 1 1 1 1 || fail "could not write d.json"
record "$DIR/e.json" "Орлов" "7 А" 0 finished 30 lab-05 planted || fail "could not write e.json"
printf '{"format": "arithquiz-result", "formatVersion": 1, "surn' >"$DIR/damaged.json"

start_display
start_teacher "$DIR"

TABLE=
# read_table NAME : the rows of the window's table NAME into TABLE.
read_table() {
    TABLE=$(/usr/bin/python3 "$HERE/a11y_table.py" "$PROGRAM_PID" "$TITLE" "$1" 2>"$E2E_TMP/table.err")
}

# The class table without its share, set and start columns (the last is the time of the run).
class_rows() {
    read_table "Записи учеников" && TABLE=$(cut -f1-3,5,7,9- <<<"$TABLE")
}

rows_are() {
    class_rows && [ "$TABLE" = "$1" ]
}

# expect_rows ROWS : waits until the class table holds exactly these rows.
expect_rows() {
    poll 20 rows_are "$1" || fail "class table: want
$1
got
$TABLE $(cat "$E2E_TMP/table.err")"
}

# The pupil's answers without the questions' words (checked in tst_teacher).
answers_are() {
    read_table "Ответы ученика" && TABLE=$(cut -f1,3- <<<"$TABLE") && [ "$TABLE" = "$1" ]
}

focus() {
    poll 10 /usr/bin/python3 "$HERE/a11y_table.py" "$PROGRAM_PID" "$TITLE" "$1" --focus ||
        fail "could not give \"$1\" the focus"
}

tree_has() { # LINE (role, name, description, text)
    /usr/bin/python3 "$HERE/a11y_tree.py" "$PROGRAM_PID" "$TITLE" 2>/dev/null | cut -f2- >"$E2E_TMP/tree.txt" &&
        grep -qxF -- "$1" "$E2E_TMP/tree.txt"
}

expect_object() { # ROLE NAME [DESCRIPTION]
    local line
    line=$(printf '%s\t%s\t%s\t' "$1" "$2" "${3:-}")
    poll 20 tree_has "$line" || fail "no object [$(tr '\t' '|' <<<"$line")] in the window; its tree:
$(tr '\t' '|' <"$E2E_TMP/tree.txt")"
}

T=$'\t'
# ---- the fixture folder: today's records, the planted one flagged
expect_rows "7 А${T}Иванов${T}7 из 10${T}3${T}завершён${T}6:02${T}lab-03${T}${T}
7 А${T}Орлов${T}10 из 10${T}5${T}завершён${T}0:30${T}lab-05${T}ключ${T}
7 А${T}Петрова${T}10 из 10${T}5${T}завершён${T}4:55${T}lab-01${T}${T}
7 Б${T}Смирнов${T}1 из 10${T}2${T}время истекло${T}10:00${T}lab-12${T}${T}"
expect_object "page tab" "Не прочитаны (1)"
expect_object label "Папка $DIR: записей 5, показано 4, не прочитано файлов 1." "Состояние"
snap fixture >/dev/null

# ---- a record written while the window is open
record "$DIR/f.json" "Жукова" "7 А" 0 finished 480 lab-09 7 1 4 2 2 3 4 1 1 1 1 || fail "could not write f.json"
expect_rows "7 А${T}Жукова${T}7 из 10${T}3${T}завершён${T}8:00${T}lab-09${T}${T}
7 А${T}Иванов${T}7 из 10${T}3${T}завершён${T}6:02${T}lab-03${T}${T}
7 А${T}Орлов${T}10 из 10${T}5${T}завершён${T}0:30${T}lab-05${T}ключ${T}
7 А${T}Петрова${T}10 из 10${T}5${T}завершён${T}4:55${T}lab-01${T}${T}
7 Б${T}Смирнов${T}1 из 10${T}2${T}время истекло${T}10:00${T}lab-12${T}${T}"

# ---- the surname search, typed
focus "Поиск по фамилии"
type_text "$window" "иванов"
expect_rows "7 А${T}Иванов${T}7 из 10${T}3${T}завершён${T}6:02${T}lab-03${T}${T}"

# ---- the pupil's answers: the one row chosen from the keyboard (Tab from
# the search box goes to the table, and selects its first row)
press "$window" Tab
want="1${T}1 · сложенному с одним и тем же числом${T}верно${T}1 · сложенному с одним и тем же числом
2${T}4 · из последующего члена вычесть предыдущий${T}верно${T}4 · из последующего члена вычесть предыдущий
3${T}2${T}верно${T}2
4${T}2 · -1; 3; 7; 11; 15; 19...${T}верно${T}2 · -1; 3; 7; 11; 15; 19...
5${T}3 · -4${T}верно${T}3 · -4
6${T}4 · 4${T}верно${T}4 · 4
7${T}2 · 9,7${T}верно${T}2 · 9,7
8${T}1 · 1${T}неверно${T}3 · 2
9${T}2 · 17${T}неверно${T}1 · 16
10${T}1 · 5,5${T}неверно${T}4 · 6,5"
poll 20 answers_are "$want" || fail "answers of Иванов: want
$want
got
$TABLE $(cat "$E2E_TMP/table.err")"
expect_object label "Иванов, 7 А — тест «Арифметическая прогрессия», баллы: 7 из 10, отметка 3, завершён. Файл a.json, владелец $(id -un)." "Ученик"
snap answers >/dev/null

# ---- a FIFO named like a record: nobody writes into it, so a blocking read
# would wait forever. The window reads on, and a record written after it appears.
mkfifo "$DIR/g.json" || fail "could not make a FIFO"
focus "Поиск по фамилии"
press "$window" ctrl+a BackSpace
type_text "$window" "яковлева"
record "$DIR/h.json" "Яковлева" "7 Б" 0 finished 500 lab-02 2 1 - - - - - - - 1 - || fail "could not write h.json"
expect_rows "7 Б${T}Яковлева${T}2 из 10${T}2${T}завершён${T}8:20${T}lab-02${T}${T}"
expect_object "page tab" "Не прочитаны (2)"
expect_object label "Папка $DIR: записей 7, показано 1, не прочитано файлов 2." "Состояние"
snap fifo >/dev/null

press "$window" ctrl+q
wait_program_exit 20
[ "$EXIT_STATUS" -eq 0 ] || fail "the window ended with status $EXIT_STATUS"
exit 0
