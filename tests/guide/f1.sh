#!/usr/bin/env bash
# The teacher's guide from the teacher's window, by keyboard only: F1 on the
# class table opens the guide at the window's class tab, F1 on the lesson tab
# at the lesson's page, on the questions tab at the statistics, and a link of the guide followed from the keyboard.
# The guide window's title names the section it shows.
# (The menu and the context-menu entries: tests/tst_guide.cpp.)
if [ -z "${A11Y_SESSION_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "dbus-run-session is missing (package dbus-daemon)" >&2; exit 2; }
    exec env A11Y_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
E2E=$(cd "$(dirname "$0")/../e2e" && pwd)
source "$E2E/lib.sh"
e2e_init "$@"

# The class table takes the focus by Tab from the surname search.
table_focus() {
    poll 10 /usr/bin/python3 "$E2E/a11y_table.py" "$PROGRAM_PID" "$TITLE" "Поиск по фамилии" --focus ||
        fail "could not give the surname search the focus"
    press "$window" Tab
}

tree_has() { # TEXT: a line of the window's accessible tree holds it
    /usr/bin/python3 "$E2E/a11y_tree.py" "$PROGRAM_PID" "$TITLE" 2>/dev/null | grep -qF -- "$1"
}

# guide_at TITLE : the guide's window shows that section; it closes with Escape.
guide_at() {
    wait_window "Руководство учителя$1" 20
    snap "guide${1// /_}" >/dev/null
    press "$WIN" Escape
    wait_gone "Руководство учителя$1"
}

DIR=$E2E_TMP/results/7a
/usr/bin/python3 "$(dirname "$0")/class.py" "$DIR" || fail "could not write the class folder"

start_display
start_teacher "$DIR"
poll 30 tree_has "Папка $DIR: записей 17, показано 17" || fail "the window does not show the folder's records"

table_focus
press "$window" F1
guide_at " — Вкладка «Ученики»"

# A link followed by keyboard: the page's first link leads to the class folder.
table_focus
press "$window" F1
wait_window "Руководство учителя — Вкладка «Ученики»" 20
press "$WIN" ctrl+Home Tab Return
guide_at " — Папка класса"


# The tabs after it, by Ctrl+Tab: the lesson, then the questions.
table_focus
press "$window" ctrl+Tab
press "$window" F1
guide_at " — Вкладка «Урок»"
press "$window" ctrl+Tab
press "$window" F1
guide_at " — Вкладка «Вопросы»: статистика"


press "$window" ctrl+q
wait_program_exit 20
[ "$EXIT_STATUS" -eq 0 ] || fail "the window ended with status $EXIT_STATUS"
exit 0
