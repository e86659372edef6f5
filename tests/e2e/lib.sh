# shellcheck shell=bash
# Shared helpers for the end-to-end tests: a private Xvfb display with openbox,
# the quiz started in the background, and xdotool to drive it as a pupil would.
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_init "$@"          # $1 = the program to test; sets the EXIT trap
#   start_display
#   start_program          # PROGRAM_PID, output in $E2E_TMP/stdout, stderr
#   wait_window "Арифметическая прогрессия"   # its id in $WIN
#   click "$WIN" 520 344
#   ...
#   wait_program_exit 20                      # its status in $EXIT_STATUS
#
# Helpers that find something leave it in a variable rather than print it, so
# that a failure inside them ends the test itself, not a subshell.
#
# Every wait polls with a deadline; nothing waits for a fixed time. The
# temporary folder is removed after a passing run and kept (with a screenshot)
# after a failing one, or always with E2E_KEEP=1 (E2E_TRACE=1 also keeps
# screenshots around every click).

set -u
set -o pipefail

# Whatever the caller's locale (none at all in a container, cron or ssh with an
# ungenerated locale): xdotool reads the Cyrillic it types as UTF-8, and the
# program's date label follows one known locale. C.UTF-8 is built into glibc.
export LC_ALL=C.UTF-8
unset LANGUAGE

E2E_NAME=$(basename "${0%.sh}")
E2E_TMP=
PROGRAM=
PROGRAM_PID=
HELPER_PIDS=()
EXIT_STATUS=
WIN=
XVFB_PID=
WM_PID=
E2E_FAILED=0
E2E_SHOTS=0

LIBFAKETIME=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1

log() {
    printf '[%s %s] %s\n' "$E2E_NAME" "$(date +%T)" "$*" >&2
}

e2e_init() {
    PROGRAM=${1:-}
    if [ -z "$PROGRAM" ] || [ ! -x "$PROGRAM" ]; then
        echo "usage: $0 PATH-TO-arithquiz_probe" >&2
        exit 2
    fi
    local tool
    for tool in Xvfb openbox setxkbmap xdotool xprop xwininfo wmctrl xclip import; do
        command -v "$tool" >/dev/null || { echo "$tool is missing (tools/setup.sh installs it)" >&2; exit 2; }
    done
    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/arithquiz-$E2E_NAME.XXXXXX")
    mkdir -m 700 "$E2E_TMP/runtime" "$E2E_TMP/config" "$E2E_TMP/cache"
    trap e2e_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    log "work folder $E2E_TMP"
}

# ---------------------------------------------------------------- waiting

# poll SECONDS COMMAND... : runs COMMAND every 0.1 s until it succeeds (0) or
# SECONDS have passed (1).
poll() {
    local seconds=$1
    shift
    local deadline=$(($(date +%s%N) + seconds * 1000000000))
    while true; do
        "$@" && return 0
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# ---------------------------------------------------------------- display

wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'
}

display_file_ready() {
    grep -q '^[0-9][0-9]*$' "$E2E_TMP/display" 2>/dev/null
}

# start_display [WIDTHxHEIGHTxDEPTH] : starts Xvfb on the first free display
# number (its screen 1024x768x24 unless given) and openbox on it, and waits
# until openbox manages the screen. Exports DISPLAY.
start_display() {
    local screen=${1:-1024x768x24}
    : >"$E2E_TMP/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
        3>"$E2E_TMP/display" >"$E2E_TMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    poll 20 display_file_ready || fail "Xvfb did not report a display (see xvfb.log)"
    DISPLAY=":$(cat "$E2E_TMP/display")"
    export DISPLAY
    unset WAYLAND_DISPLAY
    export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    export XDG_CONFIG_HOME="$E2E_TMP/config"
    export XDG_CACHE_HOME="$E2E_TMP/cache"
    log "Xvfb on $DISPLAY ($screen)"
    # Cyrillic on the keyboard's second group: xdotool then types it with keys
    # that exist, instead of remapping a spare key for every letter, which
    # loses or doubles letters when the program reads the keymap too late.
    setxkbmap -layout us,ru || fail "setxkbmap could not set the keyboard layout"
    openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
    WM_PID=$!
    poll 20 wm_running || fail "openbox did not start managing $DISPLAY"
    # openbox announces itself before it has finished starting, and a window
    # mapped in between may never be managed (it stays unmapped). It is ready
    # once it answers a request: here, to keep a single desktop.
    poll 20 wm_answers || fail "openbox on $DISPLAY does not answer requests"
}

wm_answers() {
    wmctrl -n 1 2>/dev/null
    xprop -root _NET_NUMBER_OF_DESKTOPS 2>/dev/null | grep -q ' = 1$'
}

# ---------------------------------------------------------------- program

# start_teacher FOLDER : the teacher's window on FOLDER, readable through
# AT-SPI; WIN and window are its id, TITLE its title.
start_teacher() {
    dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR ||
        fail "could not pass the display to the session bus"
    start_program QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 -- --teacher "$1"
    TITLE="Результаты теста — $1"
    wait_window "$TITLE"
    window=$WIN
}

# leave_result [TITLE] : Exit on the result window (titled TITLE, the built-in
# ten's by default); the program ends with status 0.
leave_result() {
    local title=${1:-Результат}
    wait_window "$title"
    expect_windows 10 "$title"
    click_control_button "$WIN" BitBtn2
    wait_program_exit 30
    [ "$EXIT_STATUS" -eq 0 ] || fail "Exit on the result window: status $EXIT_STATUS"
}


# start_program [ENV=VALUE...] [-- ARGUMENT...] : starts the program in the
# background, with that environment and those arguments.
start_program() {
    local vars=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        vars+=("$1")
        shift
    done
    [ $# -eq 0 ] || shift
    : >"$E2E_TMP/stdout"
    : >"$E2E_TMP/stderr"
    env QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "${vars[@]}" "$PROGRAM" "$@" \
        >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr" &
    PROGRAM_PID=$!
    log "program started, pid $PROGRAM_PID"
}

# start_quiz FOLDER [ENV=VALUE...] [-- ARGUMENT...] : start_program with
# --results FOLDER, the school's settings in $E2E_TMP/xdg, in a home of its own.
start_quiz() {
    local folder=$1 vars=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        vars+=("$1")
        shift
    done
    [ $# -eq 0 ] || shift
    mkdir -p "$E2E_TMP/home"
    start_program HOME="$E2E_TMP/home" XDG_DATA_HOME="$E2E_TMP/home/data" XDG_CONFIG_DIRS="$E2E_TMP/xdg" \
        "${vars[@]}" -- --results "$folder" "$@"
}

# register_pupil SURNAME CLASS [TITLE] : the registration window (titled
# TITLE, the built-in ten's by default) filled in and its first button clicked.
register_pupil() {
    wait_window "${3:-Арифметическая прогрессия}"
    type_text "$WIN" "$1"
    press "$WIN" Tab
    type_text "$WIN" "$2"
    click_control "$WIN" BitBtn1
}

# start_program_faked FACTOR : the program with its clocks (wall and monotonic)
# running FACTOR times faster, through libfaketime.
start_program_faked() {
    [ -r "$LIBFAKETIME" ] || fail "libfaketime is missing (package faketime)"
    start_program LD_PRELOAD="$LIBFAKETIME" FAKETIME="@$(date '+%Y-%m-%d %H:%M:%S') x$1"
    poll 10 faked_clock_loaded || fail "libfaketime is not loaded into the program"
}

faked_clock_loaded() {
    grep -q libfaketime "/proc/$PROGRAM_PID/maps" 2>/dev/null
}

# start_helper COMMAND... : a helper process in the background (for instance a
# watcher of window properties), ended by the cleanup.
start_helper() {
    "$@" &
    HELPER_PIDS+=("$!")
}

program_running() {
    [ -n "$PROGRAM_PID" ] && kill -0 "$PROGRAM_PID" 2>/dev/null
}

program_stopped() {
    ! program_running
}

# wait_program_exit SECONDS : waits for the program to end and sets
# EXIT_STATUS to its exit status. Fails if it still runs after SECONDS.
wait_program_exit() {
    poll "$1" program_stopped || fail "the program is still running after $1 s"
    EXIT_STATUS=0
    wait "$PROGRAM_PID" || EXIT_STATUS=$?
    PROGRAM_PID=
    log "program ended with status $EXIT_STATUS"
}

# The result line the program prints on stdout when it ends.
result_line() {
    grep -a '^result: ' "$E2E_TMP/stdout" | tr -d '\000' | tail -n 1
}

# expect_result "surname=... class=... score=N shown=1"
expect_result() {
    local want="result: $1" got
    got=$(result_line)
    [ "$got" = "$want" ] || fail "result line: want [$want], got [$got]"
}

# ---------------------------------------------------------------- windows

# Visible top-level windows of the program, one "ID TITLE" a line.
program_windows() {
    local id
    [ -n "$PROGRAM_PID" ] || return 0
    for id in $(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null); do
        printf '%s %s\n' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)"
    done
}

# Every window of the program, mapped or not: "ID MAP-STATE TITLE" a line.
all_program_windows() {
    local id
    [ -n "$PROGRAM_PID" ] || return 0
    for id in $(xdotool search --pid "$PROGRAM_PID" 2>/dev/null); do
        printf '%s %s %s\n' "$id" \
            "$(xwininfo -id "$id" 2>/dev/null | sed -n 's/.*Map State: //p')" \
            "$(xdotool getwindowname "$id" 2>/dev/null)"
    done
}

# Titles of the visible windows of the program, sorted, one a line.
program_titles() {
    program_windows | cut -d' ' -f2- | LC_ALL=C sort
}

regex_quote() {
    printf '%s' "$1" | sed 's/[][\\.^$*+?(){}|/]/\\&/g'
}

# find_window "TITLE" : the ids of the visible windows with exactly that title.
find_window() {
    xdotool search --onlyvisible --name "^$(regex_quote "$1")\$" 2>/dev/null
}

window_shown() {
    [ -n "$(find_window "$1")" ]
}

window_gone() {
    [ -z "$(find_window "$1")" ]
}

# wait_window "TITLE" [SECONDS] : waits until exactly one window with that
# title is visible, and sets WIN to its id.
wait_window() {
    local title=$1 seconds=${2:-30}
    poll "$seconds" window_shown "$title" || fail "no visible window \"$title\" after $seconds s"
    WIN=$(find_window "$title")
    [ "$(wc -l <<<"$WIN")" -eq 1 ] || fail "more than one window \"$title\": $(tr '\n' ' ' <<<"$WIN")"
}

# wait_gone "TITLE" [SECONDS]
wait_gone() {
    local title=$1 seconds=${2:-30}
    poll "$seconds" window_gone "$title" || fail "window \"$title\" is still visible after $seconds s"
}

# titles_are TITLE... : the visible windows of the program have exactly
# these titles (in any order).
titles_are() {
    local want got
    want=$(printf '%s\n' "$@" | LC_ALL=C sort)
    got=$(program_titles)
    [ "$got" = "$want" ]
}

# expect_windows SECONDS TITLE... : waits until the visible windows of the
# program are exactly those.
expect_windows() {
    local seconds=$1
    shift
    poll "$seconds" titles_are "$@" ||
        fail "windows of the program: want [$(printf '%s;' "$@")], got [$(program_titles | tr '\n' ';')]"
}

# client_geometry ID : "X Y WIDTH HEIGHT" of the client area on the screen.
client_geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

# frame_extents ID : "LEFT RIGHT TOP BOTTOM" of the window manager's frame.
frame_extents() {
    local ext
    ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ',')
    echo "${ext:-0 0 0 0}"
}

# frame_geometry ID : "X Y WIDTH HEIGHT" of the window, frame included.
frame_geometry() {
    local x y w h l r t b
    read -r x y w h <<<"$(client_geometry "$1")"
    read -r l r t b <<<"$(frame_extents "$1")"
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# ---------------------------------------------------------------- controls

# The program under test (arithquiz_probe) prints each window the first time
# it is shown ("window FORM TITLE") and each of its controls as it built them
# ("control FORM NAME LEFT TOP WIDTH HEIGHT", in the window's client pixels on
# the screen), so that a test finds a control by its name rather than by a
# copy of the design.

# form_titled TITLE : sets FORM to the name of the program's window with
# that title (Form1 ...).
form_titled() {
    poll 10 form_printed "$1" || fail "the program printed no window called \"$1\""
}

form_printed() {
    FORM=$(awk -v title="$1" '$1 == "window" { name = $2; $1 = $2 = ""; if (substr($0, 3) == title) print name }' \
        "$E2E_TMP/stdout" 2>/dev/null | tail -n 1)
    [ -n "$FORM" ]
}

# control_place FORM NAME : sets CONTROL to "LEFT TOP WIDTH HEIGHT" of the
# control NAME of the window FORM.
control_place() {
    CONTROL=$(awk -v form="$1" -v name="$2" '$1 == "control" && $2 == form && $3 == name { print $4, $5, $6, $7 }' \
        "$E2E_TMP/stdout" | tail -n 1)
    [ -n "$CONTROL" ] || fail "window $1 has no control $2"
}

# control_geometry ID NAME : the same for the control NAME of window ID.
control_geometry() {
    local title
    title=$(xdotool getwindowname "$1" 2>/dev/null) || fail "window $1 has no title"
    form_titled "$title"
    control_place "$FORM" "$2"
}

# click_control ID NAME : a click in the middle of the control NAME of window ID.
click_control() {
    control_geometry "$1" "$2"
    # shellcheck disable=SC2086 # four numbers
    click_middle "$1" $CONTROL
}

# click_control_button ID NAME : the same for a button of a window that has
# just been shown, once the button takes clicks (click_button).
click_control_button() {
    control_geometry "$1" "$2"
    # shellcheck disable=SC2086
    click_button "$1" $CONTROL
}

# ---------------------------------------------------------------- input

# activate ID : gives the window the input focus and waits until it has it.
activate() {
    local id=$1
    poll 10 try_activate "$id" || fail "window $id did not get the focus"
}

try_activate() {
    timeout 2 xdotool windowactivate --sync "$1" >/dev/null 2>&1
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# click ID X Y : a left click at client coordinates X, Y of the window.
click() {
    # E2E_TRACE=1 keeps screenshots around every click, to see where it lands.
    [ "${E2E_TRACE:-0}" != 1 ] || snap "before-click-$2-$3" >/dev/null
    xdotool mousemove --window "$1" "$2" "$3" click 1 ||
        fail "could not click at $2,$3 in window $1"
    [ "${E2E_TRACE:-0}" != 1 ] || snap "after-click-$2-$3" >/dev/null
}

# click_middle ID LEFT TOP WIDTH HEIGHT : a click in the middle of a control.
click_middle() {
    click "$1" $(($2 + $4 / 2)) $(($3 + $5 / 2))
}

# A button takes no mouse click, and a window no key, within the double-click
# interval after the window was shown by an input (the second half of a
# double click, or a second quick key press, meant for the window before);
# Qt's interval is 400 ms where no desktop settings say otherwise.
DOUBLE_CLICK_S=0.5

# click_button ID LEFT TOP WIDTH HEIGHT : a click in the middle of a button of
# a window that has just been shown, once the button takes clicks.
click_button() {
    sleep "$DOUBLE_CLICK_S"
    click_middle "$@"
}

# type_text ID TEXT : types Unicode text into the focused control of a window.
type_text() {
    activate "$1"
    xdotool type --delay 40 -- "$2" || fail "could not type \"$2\""
}

# press ID KEY... : presses keys (xdotool names: Tab, Return, ...) in a window,
# at a pupil's pace: the first once the window takes keys (see DOUBLE_CLICK_S).
press() {
    local id=$1
    shift
    activate "$id"
    sleep "$DOUBLE_CLICK_S"
    xdotool key --delay 40 "$@" || fail "could not press $*"
}

clipboard_is() {
    [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" = "$1" ]
}

# expect_field ID TEXT : the focused text box of the window holds TEXT (read
# back through the clipboard: select all, copy).
expect_field() {
    press "$1" ctrl+a ctrl+c
    poll 5 clipboard_is "$2" ||
        fail "text box holds [$(timeout 5 xclip -o -selection clipboard 2>/dev/null)], want [$2]"
}

# ---------------------------------------------------------------- reporting

# snap NAME : a screenshot of the whole screen into the work folder.
snap() {
    E2E_SHOTS=$((E2E_SHOTS + 1))
    local file
    file="$E2E_TMP/$(printf '%02d' "$E2E_SHOTS")-$1.png"
    if [ -n "${DISPLAY:-}" ] && [ -n "$XVFB_PID" ] && timeout 10 import -window root "$file" 2>/dev/null; then
        echo "$file"
    else
        echo "(no screenshot)"
    fi
}

# fail MESSAGE : reports what happened and ends the test with a failure.
fail() {
    E2E_FAILED=1
    {
        echo "FAIL [$E2E_NAME]: $*"
        echo "  visible windows of the program:"
        program_windows | sed 's/^/    /'
        echo "  all windows of the program (map state, title):"
        all_program_windows | sed 's/^/    /'
        echo "  program running: $(program_running && echo yes || echo no)"
        echo "  window manager running: $(kill -0 "$WM_PID" 2>/dev/null && echo yes || echo no)"
        echo "  stdout (without the geometry of the controls):"
        grep -v '^\(window\|control\) ' "$E2E_TMP/stdout" 2>/dev/null | sed 's/^/    /'
        echo "  stderr (last lines):"
        tail -n 20 "$E2E_TMP/stderr" 2>/dev/null | sed 's/^/    /'
        echo "  screenshot: $(snap failure)"
        # Where a program that is still running stands, when gdb is at hand.
        if program_running && command -v gdb >/dev/null; then
            timeout 60 gdb -p "$PROGRAM_PID" -batch -ex 'thread apply all bt' \
                >"$E2E_TMP/backtrace.txt" 2>&1
            echo "  backtrace of the program: $E2E_TMP/backtrace.txt"
        fi
    } >&2
    exit 1
}

# ---------------------------------------------------------------- cleanup

stop_pid() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
    kill -TERM "$pid" 2>/dev/null
    local _
    for _ in $(seq 30); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

e2e_cleanup() {
    local status=$?
    trap - EXIT
    [ "$status" -eq 0 ] || [ "$E2E_FAILED" -eq 1 ] || E2E_FAILED=1
    local pid
    for pid in "${HELPER_PIDS[@]}"; do stop_pid "$pid"; done
    stop_pid "$PROGRAM_PID"
    stop_pid "$WM_PID"
    stop_pid "$XVFB_PID"
    if [ "$E2E_FAILED" -eq 0 ] && [ "${E2E_KEEP:-0}" != 1 ]; then
        rm -rf "$E2E_TMP"
    elif [ -n "$E2E_TMP" ]; then
        log "work folder kept: $E2E_TMP"
    fi
    if [ "$status" -eq 0 ]; then log "PASS"; fi
    exit "$status"
}
