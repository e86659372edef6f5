#!/usr/bin/env bash
# The quiz on a display with no session bus (a bare X session, a kiosk, CI)
# starts no bus of its own and leaves no process behind:
#  1. with no bus at all: no dbus-launch is ever run, and once the program has
#     ended no process it started is left (found by comparing the process list
#     before and after, through a mark in the program's environment that its
#     children inherit);
#  2. with no session bus but an accessibility bus that the display announces
#     (the AT_SPI_BUS property of the root window, as at-spi-bus-launcher sets
#     it): the program joins that bus, where screen readers look for it, and
#     again nothing is left behind. (Qt 6.4 joins it but does not register its
#     windows with the registry unless the session bus's org.a11y.Bus says so;
#     with a session bus it behaves as before, which e2e_a11y checks.)
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

A11Y_CONF=/usr/share/defaults/at-spi2/accessibility.conf
TITLE="Арифметическая прогрессия"
MARK="ARITHQUIZ_NOBUS_MARK=$$.$RANDOM"
A11Y_PID=

# A dbus-launch ahead of the real one on PATH: any autolaunch that reaches
# PATH is recorded (libdbus tries its own folder, /usr/bin, first; where the
# real one is installed the process list below shows what it started).
mkdir -p "$E2E_TMP/bin"
cat >"$E2E_TMP/bin/dbus-launch" <<EOF
#!/bin/sh
echo "dbus-launch \$*" >>"$E2E_TMP/autolaunch.log"
exit 1
EOF
chmod +x "$E2E_TMP/bin/dbus-launch"

# The pids of all processes now, one a line.
all_pids() {
    local entry
    for entry in /proc/[0-9]*; do echo "${entry#/proc/}"; done | sort -n
}

# leftovers BEFORE-FILE : processes that are not in BEFORE-FILE and carry the
# program's mark, or are a dbus-launch or dbus-daemon that cannot be read
# (ended but not yet reaped): "PID NAME" a line.
leftovers() {
    local pid name
    all_pids | comm -13 "$1" - | while read -r pid; do
        name=$(cat "/proc/$pid/comm" 2>/dev/null) || continue # ended meanwhile
        if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "$MARK"; then
            echo "$pid $name"
        elif [[ $name == dbus-launch || $name == dbus-daemon ]] && ! tr '\0' '\n' <"/proc/$pid/environ" >/dev/null 2>&1 &&
            [ -e "/proc/$pid/comm" ]; then
            # Unreadable while it still runs, not another test's bus that just ended.
            echo "$pid $name"
        fi
    done
}

# run_without_session_bus WHAT : the program with no session bus, to its
# registration window, a surname typed, Exit; then the process list.
run_without_session_bus() {
    local what=$1
    all_pids >"$E2E_TMP/before.txt"
    start_program "$MARK" PATH="$E2E_TMP/bin:$PATH"
    wait_window "$TITLE"
    local form=$WIN
    type_text "$form" "Иванов"
    if [ "$what" = a11y ]; then
        poll 20 on_a11y_bus || fail "the program did not join the accessibility bus the display announces"
    fi
    click_control "$form" BitBtn2 # Exit
    wait_program_exit 20
    [ "$EXIT_STATUS" -eq 0 ] || fail "$what: the program ended with status $EXIT_STATUS"
    local left
    left=$(leftovers "$E2E_TMP/before.txt")
    [ -z "$left" ] || fail "$what: processes left behind: $(tr '\n' ';' <<<"$left")"
    [ ! -s "$E2E_TMP/autolaunch.log" ] || fail "$what: the program ran $(head -n 1 "$E2E_TMP/autolaunch.log")"
    log "$what: no bus started, nothing left behind"
}

# The program has a connection on the accessibility bus.
on_a11y_bus() {
    local name pid
    for name in $(dbus-send --bus="$A11Y_ADDRESS" --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.ListNames 2>/dev/null | grep -o '":[0-9.]*"' | tr -d '"'); do
        pid=$(dbus-send --bus="$A11Y_ADDRESS" --print-reply=literal --dest=org.freedesktop.DBus \
            /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null |
            awk '{ print $2 }')
        [ "$pid" = "$PROGRAM_PID" ] && return 0
    done
    return 1
}

stop_a11y_bus() {
    [ -n "$A11Y_PID" ] || return 0
    kill "$A11Y_PID" 2>/dev/null
    A11Y_PID=
}
trap 'status=$?; stop_a11y_bus; (exit $status); e2e_cleanup' EXIT

unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
start_display

# ---- 1. no bus at all
run_without_session_bus "no bus"

# ---- 2. no session bus, an accessibility bus announced on the display
[ -r "$A11Y_CONF" ] || fail "$A11Y_CONF is missing (package at-spi2-core)"
# The bus and the registry it starts get a session bus that cannot be
# reached, so they start none either; the registry learns the bus's address
# from its environment, as at-spi-bus-launcher passes it.
A11Y_ADDRESS="unix:path=$E2E_TMP/runtime/a11y-bus"
env DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-session-bus" AT_SPI_BUS_ADDRESS="$A11Y_ADDRESS" \
    dbus-daemon --config-file="$A11Y_CONF" --address="$A11Y_ADDRESS" --fork --print-pid=3 \
    3>"$E2E_TMP/a11y.pid" || fail "could not start an accessibility bus"
A11Y_PID=$(head -n 1 "$E2E_TMP/a11y.pid")
[ -n "$A11Y_PID" ] || fail "the accessibility bus gave no pid"
xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "$A11Y_ADDRESS" || fail "could not announce the accessibility bus"
run_without_session_bus a11y
exit 0
