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
    wmctrl -i -r "$main" -b add,above || fail "could not send a request for \"above\""
    poll 10 has_state _NET_WM_STATE_ABOVE || fail "window manager did not apply \"above\""
    wmctrl -i -r "$main" -b remove,above || fail "could not send a request to remove \"above\""
    poll 10 eval '! has_state _NET_WM_STATE_ABOVE' || fail "window manager did not remove \"above\""
}

# ---- the program fixes its size, and the window manager knows it
size_fixed() {
    local hints min max w h
    hints=$(xprop -id "$main" WM_NORMAL_HINTS 2>/dev/null)
    min=$(sed -n 's/.*minimum size: //p' <<<"$hints")
    max=$(sed -n 's/.*maximum size: //p' <<<"$hints")
    read -r _ _ w h <<<"$(client_geometry "$main")"
    [ -n "$min" ] && [ "$min" = "$max" ] && [ "$min" = "$w by $h" ]
}
poll 10 size_fixed ||
    fail "the size hints of \"$TITLE\" do not fix its client size: $(xprop -id "$main" WM_NORMAL_HINTS | tr -s '\n\t' '  ')"
allowed=$(xprop -id "$main" _NET_WM_ALLOWED_ACTIONS)
for action in RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
    if grep -qw "_NET_WM_ACTION_$action" <<<"$allowed"; then
        fail "the window manager offers $action on \"$TITLE\": $allowed"
    fi
done

# ---- requests reach the window manager and take effect: a move does (it
# places the client area)
read -r x y _ <<<"$(client_geometry "$main")"
xdotool windowmove "$main" 100 120 || fail "could not send a move request"
settle
[ "$(client_geometry "$main" | cut -d' ' -f1-2)" = "100 120" ] ||
    fail "after a move request to 100,120 the client area is at $(client_geometry "$main")"
xdotool windowmove "$main" "$x" "$y" || fail "could not send a move request"
settle
frame_is "35 173 700 400" || fail "after a move request back to $x,$y the frame is $(frame_geometry "$main")"

# ---- a resize request changes nothing
for size in "900 600" "400 200"; do
    read -r width height <<<"$size"
    xdotool windowsize "$main" "$width" "$height" || fail "could not send a resize request to $size"
    settle
    frame_size_is "700 400" ||
        fail "after a resize request to $size the frame is $(frame_geometry "$main")"
done

# ---- nor does a maximize request
wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz || fail "could not send a maximize request"
settle
if has_state _NET_WM_STATE_MAXIMIZED; then
    fail "\"$TITLE\" is maximized: $(xprop -id "$main" _NET_WM_STATE)"
fi
frame_size_is "700 400" || fail "after maximizing the frame is $(frame_geometry "$main")"
expect_windows 5 "$TITLE"

# ---- a close request from the window manager ends the program
wmctrl -i -c "$main" || fail "could not send a close request"
wait_program_exit 20
[ "$EXIT_STATUS" -eq 0 ] || fail "closing \"$TITLE\" ended the program with status $EXIT_STATUS"
if result_line | grep -q 'shown=1'; then
    fail "closing \"$TITLE\" showed the result window: $(result_line)"
fi
exit 0
