#!/usr/bin/env bash
# The program on an X11 desktop as a window manager and a taskbar see it:
#  - the window class is ASCII and the desktop entry's StartupWMClass;
#  - every window carries the stopwatch icon in its four sizes, set without
#    any of Qt's image plugins (none is loaded at start-up).
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
DESKTOP_ENTRY=$(dirname "$0")/../../packaging/ru.school.ArithmeticQuiz.desktop

REG="Арифметическая прогрессия"

start_display
start_program
wait_window "$REG"
form1=$WIN

# ---- the window class
want_class=$(sed -n 's/^StartupWMClass=//p' "$DESKTOP_ENTRY")
[ -n "$want_class" ] || fail "the desktop entry names no StartupWMClass"
LC_ALL=C grep -q '^[ -~]*$' <<<"$want_class" || fail "StartupWMClass [$want_class] is not ASCII"
wm_class=$(xprop -id "$form1" -notype WM_CLASS | sed -n 's/^WM_CLASS = //p')
[ "$wm_class" = "\"$(basename "$PROGRAM")\", \"$want_class\"" ] ||
    fail "WM_CLASS is [$wm_class], want the program's name and [$want_class]"

# ---- the icon, without image plugins
# _NET_WM_ICON is width, height, then the pixels, for each size in turn.
icon_sizes() {
    xprop -id "$1" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr -d ' ' | tr ',' '\n' | awk '
        NR == 1 || NR == next_at { w = $1; getline; h = $1; sizes = sizes w "x" h " "; next_at = NR + w * h + 1 }
        END { print sizes }'
}
sizes=$(icon_sizes "$form1")
log "icon sizes: $sizes"
[ "$sizes" = "16x16 24x24 32x32 48x48 " ] || fail "icon sizes of \"$REG\": [$sizes], want 16, 24, 32 and 48"
plugins=$(grep -o '/[^ ]*/imageformats/[^ ]*' "/proc/$PROGRAM_PID/maps" | sort -u)
[ -z "$plugins" ] || fail "image plugins loaded at start-up: $plugins"

wmctrl -i -c "$form1"
wait_program_exit 20
[ "$EXIT_STATUS" -eq 0 ] || fail "the program ended with status $EXIT_STATUS"
exit 0
