#!/usr/bin/env bash
# With QT_SCALE_FACTOR=2 every window is twice its size, frame included, and
# shows the same picture as at scale 1, only finer: the registration window,
# question 1, the clock and the result window, each met once at scale 1 and
# once at scale 2 on a screen large enough for both.
#
# Sizes: the window manager's frame is not scaled (openbox draws it in screen
# pixels), and Qt keeps the client area a whole number of unscaled pixels. A
# frame edge of an odd number of pixels is half a pixel at scale 2, so the
# outer size may miss twice the design by one pixel per such edge: openbox's
# 1, 1, 20, 1 gives 1398 x 799 for a 700 x 400 window.
#
# Pictures: the client area at scale 2, halved, must look like the one at
# scale 1: compared coarsely (both reduced to a quarter and blurred), so that
# the finer text makes no difference but a control that moved, grew, shrank,
# went missing or is clipped does. The clock is left out (its time differs).
# With E2E_KEEP=1 the screenshots stay in the work folder.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

SCREEN=2048x1536x24
MAX_DIFFERENCE=0.03 # root mean square, 0..1; the same layout gives about 0.01

# check_frame SCALE TITLE WIDTH HEIGHT : the outer frame of window $WIN is
# SCALE times the design's WIDTH x HEIGHT, give or take a pixel for each
# frame edge that the scale does not divide.
check_frame() {
    local scale=$1 title=$2 want_w=$(($3 * $1)) want_h=$(($4 * $1)) l r t b w h
    read -r l r t b <<<"$(frame_extents "$WIN")"
    local slack_w=$(((l % scale != 0) + (r % scale != 0))) slack_h=$(((t % scale != 0) + (b % scale != 0)))
    frame_fits() {
        read -r _ _ w h <<<"$(frame_geometry "$WIN")"
        [ $((w > want_w ? w - want_w : want_w - w)) -le "$slack_w" ] &&
            [ $((h > want_h ? h - want_h : want_h - h)) -le "$slack_h" ]
    }
    poll 10 frame_fits ||
        fail "at scale $scale \"$title\" is $w x $h with its frame ($l,$r,$t,$b); want $want_w x $want_h (± $slack_w, $slack_h)"
    log "scale $scale: \"$title\" $w x $h (frame $l,$r,$t,$b)"
}

# shoot NAME : the client area of window $WIN into NAME.png.
shoot() {
    wait_drawn
    import -window "$WIN" "$E2E_TMP/$1.png" || fail "no screenshot of $1"
}

# Waits until two screenshots in a row are the same: the window is drawn.
wait_drawn() {
    same_twice() {
        import -window "$WIN" "$E2E_TMP/a.png" 2>/dev/null && import -window "$WIN" "$E2E_TMP/b.png" 2>/dev/null &&
            [ "$(compare -metric AE "$E2E_TMP/a.png" "$E2E_TMP/b.png" null: 2>&1)" = 0 ]
    }
    poll 10 same_twice || fail "window $WIN keeps changing"
}

# run_at SCALE : one pupil, Enter all the way, the windows measured and shot.
run_at() {
    local scale=$1 n
    start_program QT_SCALE_FACTOR="$scale"
    wait_window "Арифметическая прогрессия"
    check_frame "$scale" "Арифметическая прогрессия" 700 400
    shoot "registration-$scale"
    type_text "$WIN" "Petrova-Vodkina"
    press "$WIN" Tab
    type_text "$WIN" "11 A"
    press "$WIN" Return
    wait_window "Время"
    check_frame "$scale" "Время" 400 150
    wait_window "Вопрос 1"
    check_frame "$scale" "Вопрос 1" 700 400
    shoot "question-$scale"
    for n in $(seq 1 10); do
        wait_window "Вопрос $n"
        press "$WIN" Return
    done
    wait_window "Результат"
    check_frame "$scale" "Результат" 700 400
    shoot "result-$scale"
    press "$WIN" Return
    wait_program_exit 20
    [ "$EXIT_STATUS" -eq 0 ] || fail "at scale $scale the program ended with status $EXIT_STATUS"
}

# same_picture NAME : NAME-2.png halved looks like NAME-1.png.
same_picture() {
    local one="$E2E_TMP/$1-1.png" two="$E2E_TMP/$1-2.png" size difference
    size=$(identify -format '%wx%h' "$one")
    convert "$two" -filter box -resize 50% -crop "$size+0+0" +repage "$E2E_TMP/$1-2-halved.png"
    convert "$one" -filter box -resize 25% -blur 0x1 "$E2E_TMP/$1-1-coarse.png"
    convert "$E2E_TMP/$1-2-halved.png" -filter box -resize 25% -blur 0x1 "$E2E_TMP/$1-2-coarse.png"
    difference=$(compare -metric RMSE "$E2E_TMP/$1-1-coarse.png" "$E2E_TMP/$1-2-coarse.png" null: 2>&1 |
        sed -n 's/.*(\(.*\)).*/\1/p')
    [ -n "$difference" ] || fail "could not compare the pictures of $1"
    log "$1: difference $difference between scale 1 and scale 2 halved"
    awk -v d="$difference" -v max="$MAX_DIFFERENCE" 'BEGIN { exit !(d < max) }' ||
        fail "$1 at scale 2 does not look like at scale 1 (difference $difference, at most $MAX_DIFFERENCE): see $E2E_TMP"
}

start_display "$SCREEN" # large enough for the windows at scale 2
run_at 1
run_at 2
for picture in registration question result; do
    same_picture "$picture"
done
exit 0
