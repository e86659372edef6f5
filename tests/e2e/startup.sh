#!/usr/bin/env bash
# Start-up: the registration window alone, at its place and size, which the
# pupil can neither resize nor maximize; closing it through the window manager
# ends the program cleanly. Without a display the program gives up and says why.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

TITLE="Арифметическая прогрессия"

# ---- no display to connect to
no_display=
for n in $(seq 999 1099); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        no_display=":$n"
        break
    fi
done
[ -n "$no_display" ] || fail "no unused display number found"
log "starting with DISPLAY=$no_display (no server there)"
ulimit -c 0
(
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    exec env DISPLAY="$no_display" XDG_RUNTIME_DIR="$E2E_TMP/runtime" "$PROGRAM"
) >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr" &
PROGRAM_PID=$!
wait_program_exit 30
[ "$EXIT_STATUS" -ne 0 ] || fail "without a display the program ended with status 0"
grep -q '[^[:space:]]' "$E2E_TMP/stderr" || fail "without a display the program said nothing on stderr"
log "without a display: status $EXIT_STATUS, stderr: $(head -n 1 "$E2E_TMP/stderr")"

# ---- the first window
start_display
start_program
wait_window "$TITLE"
main=$WIN
expect_windows 5 "$TITLE"

frame_is() {
    [ "$(frame_geometry "$main")" = "$1" ]
}
frame_size_is() {
    [ "$(frame_geometry "$main" | cut -d' ' -f3-)" = "$1" ]
}
poll 10 frame_is "35 173 700 400" ||
    fail "outer frame of \"$TITLE\": want 35 173 700 400, got $(frame_geometry "$main")"

# The window manager handles requests in order: once a later, harmless request
# (keep above) has taken effect, the earlier resize request has been dealt with.
has_state() {
    xprop -id "$main" _NET_WM_STATE | grep -q "$1"
}
settle() {
    wmctrl -i -r "$main" -b add,above
    poll 10 has_state _NET_WM_STATE_ABOVE || fail "window manager did not apply \"above\""
    wmctrl -i -r "$main" -b remove,above
    poll 10 eval '! has_state _NET_WM_STATE_ABOVE' || fail "window manager did not remove \"above\""
}

# ---- it cannot be resized
for size in "900 600" "400 200"; do
    read -r width height <<<"$size"
    xdotool windowsize "$main" "$width" "$height"
    settle
    frame_size_is "700 400" ||
        fail "after a resize request to $size the frame is $(frame_geometry "$main")"
done

# ---- nor maximized
wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
settle
frame_size_is "700 400" || fail "after maximizing the frame is $(frame_geometry "$main")"
wmctrl -i -r "$main" -b remove,maximized_vert,maximized_horz
settle
expect_windows 5 "$TITLE"

# ---- a close request from the window manager ends the program
wmctrl -i -c "$main"
wait_program_exit 20
[ "$EXIT_STATUS" -eq 0 ] || fail "closing \"$TITLE\" ended the program with status $EXIT_STATUS"
if result_line | grep -q 'shown=1'; then
    fail "closing \"$TITLE\" showed the result window: $(result_line)"
fi
exit 0
