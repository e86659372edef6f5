#!/usr/bin/env bash
# A refused set's window on a real display, with a set written to attack it:
# a picture tag naming /dev/zero, a font tag and paragraphs, in the file and
# in its name. The window shows the lines as the file has them (read back
# through the clipboard), the program opens no file the set names (strace
# sees every open of the program and its threads), and its memory stays that
# of a small window while the window is shown and painted.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
command -v strace >/dev/null || { echo "strace is missing (tools/setup.sh installs it)" >&2; exit 2; }

folder="$E2E_TMP/set"
mkdir -p "$folder"
set_file="$folder/<p><img src=\"zero.png\">.gift"
cat >"$set_file" <<'GIFT'
[html]<p>Какая <font size=7>большая</font> прогрессия? <img src="/dev/zero"></p> {=да ~нет}

[html]<p>Вторая: <img src="big.png" width="9999"> <img src="/dev/zero"></p> {=да ~нет}
GIFT
# A picture the set's folder does hold, under the name the file's name uses:
# not opened either, since the set is refused.
convert -size 20x20 xc:white "$folder/zero.png" || fail "ImageMagick could not draw a picture"

start_display
: >"$E2E_TMP/stdout"
: >"$E2E_TMP/stderr"
# Under a limit of 4 GB of address space: a window that reads /dev/zero
# fails at once instead of taking the machine's memory. (A program built
# with AddressSanitizer maps terabytes of shadow, and has a limit of its own.)
limit=4194304
{ [ -n "${ASAN_OPTIONS:-}" ] || ldd "$PROGRAM" | grep -q libasan; } && limit=unlimited
# LeakSanitizer does not work under strace: off for this one process.
(
    ulimit -v "$limit"
    exec env QT_QPA_PLATFORM=xcb HOME="$E2E_TMP" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -e trace=open,openat,openat2 -o "$E2E_TMP/opened" \
        "$PROGRAM" --questions "$set_file" >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr"
) &
PROGRAM_PID=$!
# The quiz is strace's child: stopped by the cleanup too, whatever happens.
traced_child() { TRACED=$(pgrep -P "$PROGRAM_PID" | head -n 1); [ -n "$TRACED" ]; }
poll 20 traced_child || fail "strace started no program"
HELPER_PIDS+=("$TRACED")
wait_window "Тест" 60
quiz_pid=$(xdotool getwindowpid "$WIN") || fail "the refusal window names no process"
[ "$quiz_pid" != "$PROGRAM_PID" ] || fail "the window belongs to strace itself"
log "refusal window $WIN of process $quiz_pid"

mapfile -t problems < <(grep -aF "$set_file" "$E2E_TMP/stderr")
[ "${#problems[@]}" -ge 3 ] || fail "fewer than three problems on stderr: $(cat "$E2E_TMP/stderr")"
printf '%s\n' "${problems[@]}" | grep -qF '«<font size=7>»' || fail "the font tag is not named as typed"
printf '%s\n' "${problems[@]}" | grep -qF '/dev/zero' || fail "the picture outside the folder is not named"

# The window painted (a screenshot of it), then its list read back as text.
shot=$(snap refusal)
log "screenshot: $shot"
press "$WIN" ctrl+a ctrl+c
want=$(printf '%s\n' "${problems[@]}")
poll 5 clipboard_is "$want" ||
    fail "the window's list is not the lines as typed: [$(timeout 5 xclip -o -selection clipboard)]"

# Memory of the program while the window is shown: that of a small Qt window
# (a decoded /dev/zero would take all there is).
hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$quiz_pid/status")
log "peak memory of the refusal window: $hwm kB"
[ "$hwm" -lt 300000 ] || fail "the refusal window took $hwm kB"

press "$WIN" Escape
wait_program_exit 20
[ "$EXIT_STATUS" -eq 1 ] || fail "a refused set: status $EXIT_STATUS, want 1"
grep -q 'openat' "$E2E_TMP/opened" || fail "strace saw no file opened at all"
# strace writes the quotes of the name escaped.
grep -qF "\"$folder/<p><img src=\\\"zero.png\\\">.gift\"" "$E2E_TMP/opened" || fail "strace did not see the set read"
if grep -E '"/dev/zero"|/zero\.png"|/big\.png"' "$E2E_TMP/opened"; then
    fail "the program opened a file the set names"
fi
# Its button is Qt's own: Qt's Russian texts are read before the window.
grep -q '/qtbase_ru\.qm"' "$E2E_TMP/opened" || fail "Qt's Russian texts were not read for the window's button"
log "refused set: the lines shown as typed, nothing they name opened, $hwm kB"
exit 0
