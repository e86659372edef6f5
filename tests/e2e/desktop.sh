#!/usr/bin/env bash
# The program as a window manager and a taskbar see it, on openbox:
#  - the window class is ASCII and the desktop entry's StartupWMClass; every
#    window carries the stopwatch icon in its four sizes, set without any of
#    Qt's image plugins (none is loaded at start-up);
#  - at every moment of a run exactly one managed window has no
#    _NET_WM_STATE_SKIP_TASKBAR: the taskbar entry "Тест", minimised, with the
#    icon; the windows keep their captions; nothing but them is on the screen;
#  - activating the entry brings the shown windows forward (a minimised one
#    back), the keyboard to the window that had it and the clock above it;
#  - closing the entry through the window manager ends the program with
#    status 0 on registration, mid-quiz, at the time-up and on the result;
#  - after Start the clock lies above question 1, which keeps the keyboard;
#    a window that had the keyboard, hidden, leaves it to another shown one;
#  - the legacy titles (WM_NAME, WM_ICON_NAME) read right in a C locale too.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
DESKTOP_ENTRY=$(dirname "$0")/../../packaging/ru.school.ArithmeticQuiz.desktop

REG="Арифметическая прогрессия"
ENTRY_TITLE="Тест"
SCALE=100
QUIZ_SECONDS=600

# ---------------------------------------------------------------- helpers

# The window manager's managed windows, one id a line (only the program runs
# on this display).
clients() {
    xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*# //p' | tr -d ',' | tr ' ' '\n' | grep .
}

stacking() {
    xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed -n 's/.*# //p' | tr -d ','
}

skips_taskbar() {
    xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_SKIP_TASKBAR
}

# The managed windows a taskbar shows, one id a line.
entries() {
    local id
    for id in $(clients); do
        skips_taskbar "$id" || echo "$id"
    done
}

one_entry() {
    [ "$(entries | wc -l)" -eq 1 ]
}

# watch_entries LOG : notes in LOG every moment at which the taskbar would
# show other than one entry. A window the window manager lets go of is still
# listed for a moment after its state is cleared: one no longer listed when
# looked at again does not count.
watch_entries() {
    local log=$1 id listed shown
    while true; do
        shown=$(entries)
        if [ "$(wc -l <<<"$shown")" -ne 1 ] || [ -z "$shown" ]; then
            listed=$(clients)
            for id in $shown; do
                grep -qx "$id" <<<"$listed" || shown=$(grep -vx "$id" <<<"$shown")
            done
            if [ "$(grep -c . <<<"$shown")" -ne 1 ]; then
                echo "$(date +%T.%N) entries: [$(tr '\n' ' ' <<<"$shown")] of [$(tr '\n' ' ' <<<"$listed")]" >>"$log"
            fi
        fi
        sleep 0.05
    done
}

WATCHER=
start_watch() {
    : >"$E2E_TMP/entries-$1.log"
    start_helper watch_entries "$E2E_TMP/entries-$1.log"
    WATCHER=${HELPER_PIDS[-1]}
}

# stop_watch NAME : the watch ends; it must have seen one entry throughout.
stop_watch() {
    stop_pid "$WATCHER"
    [ ! -s "$E2E_TMP/entries-$1.log" ] ||
        fail "$1: moments with other than one taskbar entry:
$(head -n 5 "$E2E_TMP/entries-$1.log")"
}

# _NET_WM_ICON is width, height, then the pixels, for each size in turn.
icon_sizes() {
    xprop -id "$1" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr -d ' ' | tr ',' '\n' | awk '
        NR == 1 || NR == next_at { w = $1; getline; h = $1; sizes = sizes w "x" h " "; next_at = NR + w * h + 1 }
        END { print sizes }'
}

# A property as xprop prints it decoded (this script runs in a UTF-8 locale).
text_property() {
    xprop -id "$1" -notype "$2" 2>/dev/null | sed -n "s/^$2 = //p"
}

wm_state() {
    xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'
}

entry_minimised() {
    [ "$(wm_state "$ENTRY")" = Iconic ]
}

# expect_entry STAGE : one taskbar entry, "Тест" with the icon, minimised;
# every window of the program has its own caption and skips the taskbar.
ENTRY=
expect_entry() {
    local stage=$1 name
    poll 10 one_entry || fail "$stage: taskbar entries [$(entries | tr '\n' ' ')], want one"
    ENTRY=$(entries)
    name=$(text_property "$ENTRY" _NET_WM_NAME)
    [ "$name" = "\"$ENTRY_TITLE\"" ] || fail "$stage: the taskbar entry is titled [$name]"
    [ "$(xprop -id "$ENTRY" -notype _NET_WM_PID | sed 's/.* = //')" = "$PROGRAM_PID" ] ||
        fail "$stage: the taskbar entry is not the program's"
    [ "$(icon_sizes "$ENTRY")" = "16x16 24x24 32x32 48x48 " ] ||
        fail "$stage: the taskbar entry's icon sizes are [$(icon_sizes "$ENTRY")]"
    poll 10 entry_minimised || fail "$stage: the taskbar entry is [$(wm_state "$ENTRY")], not minimised"
}

# expect_only_program_windows_on_screen STAGE : a screenshot in which the
# frames of the program's visible windows cover everything that is not the
# empty (black) screen: no helper window, no stray frame or pixel.
expect_only_program_windows_on_screen() {
    local stage=$1 shot draw=() id x y w h max
    shot=$(snap "$(tr -c 'a-z0-9\n' - <<<"$stage")")
    [ -f "$shot" ] || fail "$stage: no screenshot"
    for id in $(program_windows | cut -d' ' -f1); do
        read -r x y w h <<<"$(frame_geometry "$id")"
        draw+=(-draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))")
    done
    max=$(convert "$shot" -fill black "${draw[@]}" -format '%[max]' info:)
    [ "$max" = 0 ] || fail "$stage: something besides the program's windows is on the screen ($shot)"
}

# above ID1 ID2 : ID1 lies above ID2 in the window manager's stacking order.
above() {
    local order
    order=$(stacking | tr ' ' '\n' | grep -n . | sed 's/^\([0-9]*\):\(.*\)/\2 \1/')
    local a b
    a=$(printf '0x%x' "$1")
    b=$(printf '0x%x' "$2")
    [ "$(awk -v id="$a" '$1 == id { print $2 }' <<<"$order")" -gt "$(awk -v id="$b" '$1 == id { print $2 }' <<<"$order")" ]
}

active_is() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

normal() {
    [ "$(wm_state "$1")" = Normal ]
}

# close_entry STAGE [by-title] : closes the taskbar entry as a taskbar does
# (through the window manager), by its id or by its title; the program ends
# with status 0.
close_entry() {
    stop_watch "$1"
    if [ "${2:-}" = by-title ]; then
        wmctrl -F -c "$ENTRY_TITLE" || fail "$1: wmctrl found no window \"$ENTRY_TITLE\" to close"
    else
        wmctrl -i -c "$ENTRY" || fail "$1: wmctrl could not close the taskbar entry"
    fi
    wait_program_exit 20
    [ "$EXIT_STATUS" -eq 0 ] || fail "$1: closing the taskbar entry ended the program with status $EXIT_STATUS"
    log "$1: closing the taskbar entry ended the program with status 0"
}

register() {
    wait_window "$REG"
    type_text "$WIN" "Иванов"
    press "$WIN" Tab
    type_text "$WIN" "5 Б"
    press "$WIN" Return
}

start_display

# ---- registration, in a C locale
start_program LC_ALL=C
wait_window "$REG"
form1=$WIN
expect_entry registration
start_watch registration

want_class=$(sed -n 's/^StartupWMClass=//p' "$DESKTOP_ENTRY")
[ -n "$want_class" ] || fail "the desktop entry names no StartupWMClass"
LC_ALL=C grep -q '^[ -~]*$' <<<"$want_class" || fail "StartupWMClass [$want_class] is not ASCII"
for id in "$form1" "$ENTRY"; do
    wm_class=$(xprop -id "$id" -notype WM_CLASS | sed -n 's/^WM_CLASS = //p')
    [ "$wm_class" = "\"$(basename "$PROGRAM")\", \"$want_class\"" ] ||
        fail "WM_CLASS of $id is [$wm_class], want the program's name and [$want_class]"
done
for property in WM_NAME WM_ICON_NAME; do
    [ "$(text_property "$form1" $property)" = "\"$REG\"" ] ||
        fail "in a C locale $property of \"$REG\" reads [$(text_property "$form1" $property)]"
    [ "$(text_property "$ENTRY" $property)" = "\"$ENTRY_TITLE\"" ] ||
        fail "in a C locale $property of the taskbar entry reads [$(text_property "$ENTRY" $property)]"
done

[ "$(icon_sizes "$form1")" = "16x16 24x24 32x32 48x48 " ] ||
    fail "icon sizes of \"$REG\": [$(icon_sizes "$form1")], want 16, 24, 32 and 48"
plugins=$(grep -o '/[^ ]*/imageformats/[^ ]*' "/proc/$PROGRAM_PID/maps" | sort -u)
[ -z "$plugins" ] || fail "image plugins loaded at start-up: $plugins"
expect_only_program_windows_on_screen registration

# Minimised, the registration window has no entry of its own: the program's
# entry brings it back, with the keyboard.
xdotool windowminimize "$form1" || fail "could not minimise \"$REG\""
poll 10 eval '! normal "$form1"' || fail "\"$REG\" was not minimised"
wmctrl -i -a "$ENTRY" || fail "wmctrl could not activate the taskbar entry"
poll 10 normal "$form1" || fail "activating the taskbar entry did not bring \"$REG\" back"
poll 10 active_is "$form1" || fail "activating the taskbar entry did not give \"$REG\" the keyboard"
poll 10 entry_minimised || fail "the taskbar entry did not go back to minimised"
expect_entry "registration, after the entry was activated"
expect_only_program_windows_on_screen "registration, after the entry was activated"
close_entry registration

# ---- mid-quiz
start_program
wait_window "$REG"
expect_entry "before Start"
start_watch mid-quiz
register
wait_window "Вопрос 1"
q1=$WIN
wait_window "Время"
clock=$WIN
expect_windows 10 "Вопрос 1" "Время"
poll 10 above "$clock" "$q1" || fail "after Start the clock lies under question 1 (stacking: $(stacking))"
poll 10 active_is "$q1" || fail "after Start question 1 does not have the keyboard"
expect_entry "question 1"
expect_only_program_windows_on_screen "question 1"

# Minimised, question 1 has no entry of its own: the program's entry brings it
# back, the keyboard in it and the clock above it as before.
xdotool windowminimize "$q1" || fail "could not minimise \"Вопрос 1\""
poll 10 eval '! normal "$q1"' || fail "\"Вопрос 1\" was not minimised"
wmctrl -i -a "$ENTRY" || fail "wmctrl could not activate the taskbar entry"
poll 10 normal "$q1" || fail "activating the taskbar entry did not bring \"Вопрос 1\" back"
poll 10 active_is "$q1" || fail "activating the taskbar entry did not give \"Вопрос 1\" the keyboard"
poll 10 above "$clock" "$q1" || fail "after activating the entry the clock lies under question 1 (stacking: $(stacking))"
poll 10 entry_minimised || fail "the taskbar entry did not go back to minimised"
expect_windows 10 "Вопрос 1" "Время"
expect_entry "question 1, after the entry was activated"
expect_only_program_windows_on_screen "question 1, after the entry was activated"

# The keyboard is question 1's: Enter, sent to no window in particular, is its
# Next. Question 2, shown last, lies above the clock.
xdotool key Return || fail "could not press Return"
wait_window "Вопрос 2"
q2=$WIN
poll 10 above "$q2" "$clock" || fail "question 2, shown last, lies under the clock (stacking: $(stacking))"
expect_entry "question 2"
# Closed through its title bar, question 2 is only hidden, and the keyboard
# goes to the other shown window (openbox itself gives it to none of them).
wmctrl -i -c "$q2" || fail "wmctrl could not close \"Вопрос 2\""
wait_gone "Вопрос 2"
poll 10 active_is "$clock" || fail "with \"Вопрос 2\" closed the clock does not have the keyboard"
expect_entry "question 2 closed"
close_entry mid-quiz
if result_line | grep -q 'shown=1'; then
    fail "closing the taskbar entry mid-quiz showed the result window: $(result_line)"
fi

# ---- time-up and result, on a clock sped up
deadline=$((QUIZ_SECONDS * 6 / SCALE))
for stage in time-up result; do
    start_program_faked "$SCALE"
    wait_window "$REG"
    expect_entry "before Start"
    start_watch "$stage"
    register
    poll "$deadline" window_shown "Время истекло" ||
        fail "no \"Время истекло\" after $deadline s of real time, with the clock x$SCALE"
    wait_window "Время истекло"
    if [ "$stage" = result ]; then
        click_control "$WIN" BitBtn1
        wait_window "Результат"
        expect_windows 10 "Результат"
    else
        expect_windows 10 "Время истекло"
    fi
    expect_entry "$stage"
    expect_only_program_windows_on_screen "$stage"
    close_entry "$stage" "$([ "$stage" = result ] && echo by-title)"
done
exit 0
