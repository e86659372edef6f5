#!/usr/bin/env bash
# Monkey: a restless pupil on the real program, with its clock running two hundred
# times faster so that the time runs out again and again. Thousands of random
# actions on whatever windows the program shows: clicks anywhere in them (and
# often on their buttons and options), double clicks on Next, keys (Enter,
# Tab, arrows, Esc, space, Alt+F4, ...), Enter, keypad Enter and space held
# down so that they repeat, typed text, pastes of up to 100,000 characters and
# hostile ones (line breaks of every kind, direction controls, NUL and other
# control characters, 1 MB, 50 MB), and close requests from the window manager.
#
#   monkey.sh PATH-TO-arithquiz_probe PATH-TO-x11_ping
#
# After every action the program must still answer (x11_ping, through its
# event loop) or have ended, without a flood of messages on stderr. A held key
# presses one button at most, so it can end the program only from the
# registration or the result window; a double click on Next goes on by one
# question at most. It may only end with status 0, through the ways
# the quiz offers (Exit or closing the registration or the result window),
# with its result line, and with a score from 0 to 10; then it is started
# again and the actions go on.
#
# MONKEY_SEED picks the actions (the seed is printed at the start and on a
# failure); MONKEY_ACTIONS (2000) how many. The actions also depend on what the
# program shows at the time, so a seed replays the run closely, not exactly.
# The last actions are in actions.log in the work folder and are printed on a
# failure.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

PING=${2:-}
[ -n "$PING" ] && [ -x "$PING" ] || { echo "usage: $0 PATH-TO-arithquiz_probe PATH-TO-x11_ping" >&2; exit 2; }
command -v xclip >/dev/null || { echo "xclip is missing (tools/setup.sh installs it)" >&2; exit 2; }

SEED=${MONKEY_SEED:-20250114}
ACTIONS=${MONKEY_ACTIONS:-2000}
SPEED=200
ANSWER_MS=20000 # how long the program may take to answer after an action

REGISTRATION="Арифметическая прогрессия"
TIMEUP="Время истекло"
RESULT="Результат"

ACTION_LOG="$E2E_TMP/actions.log"
: >"$ACTION_LOG"
XDO_ERRORS="$E2E_TMP/xdotool.err"
RANDOM=$SEED

# Progress for the person waiting, in the test's output and on the terminal
# when there is one: CTest shows a test's output only once it has ended, and
# the monkey takes minutes.
progress() {
    log "$*"
    if { : >/dev/tty; } 2>/dev/null; then
        printf '[%s %s] %s\n' "$E2E_NAME" "$(date +%T)" "$*" >/dev/tty
    fi
}

progress "seed $SEED (MONKEY_SEED=$SEED repeats these actions), $ACTIONS actions, clock x$SPEED"

# ---------------------------------------------------------------- state

RUN=0            # how many times the program was started
DONE=0           # actions taken
MAIN=            # the registration window of this run: it lives as long as the program
XCLIP_PID=
declare -A TITLE_OF=() SIZE_OF=()
WINDOWS=()       # the program's visible windows
TARGET=          # the window of the current action, and its title
TARGET_TITLE=
ACTION=          # the kind of the current action
RECENT=()        # the last actions: "KIND:TITLE"
declare -A SEEN=() ENDS=()
BEST_SCORE=-1

monkey_fail() {
    {
        echo "monkey: seed $SEED, failed at action $DONE of $ACTIONS, run $RUN"
        echo "  the last actions ($ACTION_LOG):"
        tail -n 40 "$ACTION_LOG" | cut -c1-300 | sed 's/^/    /'
    } >&2
    # The result line can hold a pasted surname of a million characters.
    [ -f "$E2E_TMP/stdout" ] && cut -c1-400 "$E2E_TMP/stdout" >"$E2E_TMP/stdout.short" &&
        mv "$E2E_TMP/stdout.short" "$E2E_TMP/stdout"
    fail "$@"
}

note() {
    printf '%s #%d run %d [%s] %s\n' "${EPOCHREALTIME:0:14}" "$DONE" "$RUN" "$TARGET_TITLE" "$*" >>"$ACTION_LOG"
}

# pick N : a random number from 0 to N-1 in PICK (any N up to 2^30).
pick() {
    PICK=$((((RANDOM << 15) | RANDOM) % $1))
}

# ---------------------------------------------------------------- windows

# Asks the program whether it answers (PING_STATUS: 0 yes, 1 no answer
# within ANSWER_MS, 3 it has ended) and, when it does, reads its visible
# windows into WINDOWS, with their titles and client sizes.
look() {
    PING_STATUS=0
    "$PING" --list "$PROGRAM_PID" "$MAIN" "$ANSWER_MS" >"$E2E_TMP/windows" || PING_STATUS=$?
    WINDOWS=()
    local id w h title
    while read -r id w h title; do
        WINDOWS+=("$id")
        TITLE_OF[$id]=$title
        SIZE_OF[$id]="$w $h"
        SEEN[${title:-(untitled)}]=1
    done <"$E2E_TMP/windows"
}

has_windows_or_ended() {
    program_stopped && return 0
    look
    [ "$PING_STATUS" -ne 0 ] || [ ${#WINDOWS[@]} -gt 0 ]
}

pick_target() {
    pick ${#WINDOWS[@]}
    TARGET=${WINDOWS[PICK]}
    TARGET_TITLE=${TITLE_OF[$TARGET]}
}

# The window that has the keyboard now, as the target of a key.
target_active() {
    local id
    id=$(xdotool getactivewindow 2>/dev/null)
    TARGET=$id
    if [ -z "$id" ]; then
        TARGET_TITLE="(no window)"
    else
        TARGET_TITLE="${TITLE_OF[$id]-(another program)}"
    fi
}

# An attempt only: the window may have been hidden since the last look, and
# then it cannot take the focus; the keys go to whatever has it.
activate_target() {
    timeout 3 xdotool windowactivate --sync "$TARGET" >/dev/null 2>&1
}

# Every action must reach the display. Keys and text go to whatever has the
# focus, so a failure to send them is always a fault of the test (a key that
# cannot be typed, text that cannot be decoded) and ends it. A click or a close
# request aims at a window; it may fail only because that window is gone (the
# program ended in between), and a failure on a window that still exists
# ends the test too. What the tool said is in $XDO_ERRORS.

send() {
    "$@" 2>"$XDO_ERRORS" && return 0
    monkey_fail "$1 could not send the action ($*): $(head -c 300 "$XDO_ERRORS")"
}

send_to_target() {
    "$@" 2>"$XDO_ERRORS" && return 0
    if xwininfo -id "$TARGET" >/dev/null 2>&1; then
        monkey_fail "$1 failed on window $TARGET, which exists ($*): $(head -c 300 "$XDO_ERRORS")"
    fi
    note "window $TARGET was gone: $(head -n 1 "$XDO_ERRORS")"
}

# ---------------------------------------------------------------- actions

# Controls worth hitting, by name, as "LEFT TOP WIDTH HEIGHT" in client
# coordinates in SPOTS (from the geometry the program printed; the same in
# every run, so kept by window title); a control listed twice is hit twice as
# often.
declare -A SPOTS_OF=()
hot_spots() {
    local names=() name
    case $1 in
    "$REGISTRATION") names=(Edit1 Edit1 Edit2 Edit2 BitBtn1 BitBtn1 BitBtn1 BitBtn2) ;;
    "Вопрос "*) names=(RadioButton1 RadioButton2 RadioButton3 RadioButton4 BitBtn1 BitBtn1 BitBtn1) ;;
    "$TIMEUP") names=(BitBtn1) ;;
    "$RESULT") names=(BitBtn2) ;;
    esac
    SPOTS=()
    [ ${#names[@]} -gt 0 ] || return 0
    if [ -z "${SPOTS_OF[$1]-}" ]; then
        form_titled "$1"
        for name in "${names[@]}"; do
            control_place "$FORM" "$name"
            SPOTS_OF[$1]+="$CONTROL;"
        done
    fi
    IFS=';' read -r -a SPOTS <<<"${SPOTS_OF[$1]}"
}

do_click() {
    ACTION=click
    local w h x y button=1 how=
    read -r w h <<<"${SIZE_OF[$TARGET]}"
    [ "$w" -gt 0 ] && [ "$h" -gt 0 ] || { note "click skipped (no size)"; return; }
    hot_spots "$TARGET_TITLE"
    pick 100
    if [ "$PICK" -lt 45 ] && [ ${#SPOTS[@]} -gt 0 ]; then
        local left top sw sh
        pick ${#SPOTS[@]}
        read -r left top sw sh <<<"${SPOTS[PICK]}"
        pick "$sw"; x=$((left + PICK))
        pick "$sh"; y=$((top + PICK))
        how="on a control "
    else
        pick "$w"; x=$PICK
        pick "$h"; y=$PICK
    fi
    pick 20
    case $PICK in
    0) button=3 ;;                      # a context menu
    1) button=2 ;;                      # X11's middle-button paste
    esac
    local repeat=1
    pick 10
    [ "$PICK" -eq 0 ] && repeat=2
    note "click ${how}button $button x$repeat at $x,$y"
    send_to_target xdotool mousemove --window "$TARGET" "$x" "$y" click --delay 1 --repeat "$repeat" "$button"
}

KEYS=(Return Return Return KP_Enter Tab Tab Tab shift+Tab Up Down Left Right Escape Escape
      space space space BackSpace Delete Home End ctrl+a ctrl+c ctrl+x ctrl+v ctrl+z Menu
      shift+F10 F1 alt+Tab Page_Down)

do_key() {
    ACTION=key
    pick 10
    if [ "$PICK" -lt 4 ]; then activate_target; fi
    target_active
    pick ${#KEYS[@]}
    note "key ${KEYS[PICK]}"
    send xdotool key --delay 5 "${KEYS[PICK]}"
}

do_alt_f4() {
    ACTION=alt+F4
    activate_target
    target_active
    note "key alt+F4"
    send xdotool key alt+F4
}

do_close_request() {
    ACTION=close
    note "close request from the window manager"
    send_to_target wmctrl -i -c "$TARGET"
}

LETTERS=(а б в г д е ё ж з и й к л м н о п р с т у ф х ц ч ш щ ъ ы ь э ю я
         А Б В Е Ж Ё Щ Я a b c x y z Q W 0 1 2 3 5 7 9 " " " " " " "-" "," "." "<b>" "&amp;" "'" '"' "/" "\\")

do_type() {
    ACTION="type"
    local n text=""
    pick 30; n=$((PICK + 1))
    while [ "$n" -gt 0 ]; do
        pick ${#LETTERS[@]}
        text+=${LETTERS[PICK]}
        n=$((n - 1))
    done
    pick 10
    if [ "$PICK" -lt 7 ]; then activate_target; fi
    target_active
    note "type \"$text\""
    send xdotool type --delay 4 -- "$text"
}

clipboard_holds() {
    [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null | head -c 64 | od -An -tx1)" = "$1" ]
}

# A megabyte of hostile text, made once: letters cut by line and paragraph
# breaks of every kind, direction controls, NUL and other control characters.
HOSTILE="$E2E_TMP/hostile.txt"
HUGE="$E2E_TMP/huge.txt"
hostile_text() {
    [ -s "$HOSTILE" ] && return 0
    awk -v seed="$SEED" 'BEGIN {
        srand(seed)
        m = split("a b Q 0 5 ж Ж я Ё , . - ( < & \" \x27 \\", t, " ")
        t[++m] = " "
        # Breaks: LF, CR, CR LF, VT, FF, NEL, LS, PS; direction controls:
        # RLO, LRO, PDF, RLI, PDI, RLM; NUL (written as ~) and ESC, BS, DEL.
        split("\n|\r|\r\n|\v|\f|\302\205|\342\200\250|\342\200\251|\342\200\256|\342\200\255|\342\200\254|\342\201\247|\342\201\251|\342\200\217|~|\033|\b|\177", h, "|")
        s = ""; n = 0
        while (n < 1048576) {
            x = (rand() < 0.15) ? h[int(rand() * 18) + 1] : t[int(rand() * m) + 1]
            s = s x; n += length(x)
            if (length(s) > 4096) { printf "%s", s; s = "" }
        }
        printf "%s", s
    }' | tr '~' '\000' >"$HOSTILE"
    local i
    for i in $(seq 50); do cat "$HOSTILE"; done >"$HUGE"
}

do_paste() {
    ACTION="paste"
    local length seed file="$E2E_TMP/paste.txt" what
    pick 20
    if [ "$PICK" -lt 8 ]; then pick 200; length=$((PICK + 1))
    elif [ "$PICK" -lt 12 ]; then pick 10000; length=$((PICK + 200))
    elif [ "$PICK" -lt 14 ]; then pick 90001; length=$((PICK + 10000))
    fi
    if [ -n "${length:-}" ]; then
        what="$length characters"
        seed=$RANDOM
        # Letters of both alphabets, digits, spaces and markup-like signs.
        awk -v seed="$seed" -v n="$length" 'BEGIN {
            srand(seed)
            m = split("a b c x y z A B Q 0 1 2 5 9 , . ; : - _ ( ) < > & \" \x27 / \\ ! ? # % ж Ж я Ё ё щ Щ ы й Й б", t, " ")
            t[++m] = " "; t[++m] = " "
            s = ""
            for (i = 0; i < n; i++) {
                s = s t[int(rand() * m) + 1]
                if (length(s) > 4096) { printf "%s", s; s = "" }
            }
            printf "%s", s
        }' >"$file"
    else
        hostile_text
        pick 10
        if [ "$PICK" -eq 0 ]; then
            file=$HUGE; what="50 MB of hostile text"
        elif [ "$PICK" -lt 4 ]; then
            file=$HOSTILE; what="1 MB of hostile text"
        else
            pick 1000; length=$((PICK + 1))
            head -c $((RANDOM * 16 + PICK)) "$HOSTILE" | tail -c "$length" >"$file"
            what="hostile text of $length bytes"
        fi
    fi
    [ -n "$XCLIP_PID" ] && stop_pid "$XCLIP_PID"
    xclip -quiet -selection clipboard -i "$file" >/dev/null 2>&1 &
    XCLIP_PID=$!
    poll 10 clipboard_holds "$(head -c 64 "$file" | od -An -tx1)" || monkey_fail "xclip did not take the clipboard"
    pick 10
    if [ "$PICK" -lt 7 ]; then activate_target; fi
    target_active
    note "paste of $what"
    send xdotool key ctrl+v
}

# Enter, keypad Enter or space held down long enough for the X server to
# repeat it (its first repeat comes after 660 ms). The window that has the keyboard when it goes down is the one
# whose button it may press, once.
HELD_FROM=
do_hold() {
    ACTION="hold"
    local keys=(Return Return KP_Enter space) key
    pick ${#keys[@]}; key=${keys[PICK]}
    pick 10
    if [ "$PICK" -lt 6 ]; then activate_target; fi
    target_active
    HELD_FROM=$TARGET_TITLE
    local seconds
    pick 8; seconds="$(((PICK + 8) / 10)).$(((PICK + 8) % 10))"
    note "holds $key for $seconds s"
    send xdotool keydown "$key"
    sleep "$seconds"
    send xdotool keyup "$key"
}

# Two quick clicks on Next: the second lands on the next question's Next.
DOUBLE_ON=
do_double_click() {
    ACTION="double-click"
    case $TARGET_TITLE in
    "Вопрос "*) ;;
    *) do_click; return ;;
    esac
    DOUBLE_ON=${TARGET_TITLE#Вопрос }
    pick 60
    note "double click on Next, $((PICK + 60)) ms apart"
    send_to_target xdotool mousemove --window "$TARGET" 620 340 click --delay $((PICK + 60)) --repeat 2 1
}

# A pupil who stops for a moment, while the clock goes on.
do_wait() {
    ACTION="wait"
    pick 10
    note "waits $(((PICK + 1) * 100)) ms"
    sleep "0.$((PICK + 1))"
}

# ---------------------------------------------------------------- the program

start_run() {
    RUN=$((RUN + 1))
    TITLE_OF=() SIZE_OF=() RECENT=()
    start_program_faked "$SPEED"
    STDERR_LINES=0
    wait_window "$REGISTRATION" 30
    MAIN=$WIN
    printf -- '--- run %d: the program started, pid %d\n' "$RUN" "$PROGRAM_PID" >>"$ACTION_LOG"
    look
}

# The program has ended: it must have ended well, through a way the quiz
# offers, right after an action on the registration or the result window.
check_end() {
    wait_program_exit 30
    [ "$EXIT_STATUS" -eq 0 ] || monkey_fail "the program ended with status $EXIT_STATUS"
    if grep -qE 'runtime error|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer' "$E2E_TMP/stderr"; then
        monkey_fail "a sanitizer reported a fault (see stderr)"
    fi
    local line score shown legit=0
    line=$(result_line)
    [ -n "$line" ] || monkey_fail "the program ended without its result line"
    [[ $line =~ \ score=([^ ]*)\ shown=([01])$ ]] || monkey_fail "unreadable result line: ${line:0:300}"
    score=${BASH_REMATCH[1]} shown=${BASH_REMATCH[2]}
    if [ -n "$score" ] || [ "$shown" = 1 ]; then
        [[ $score =~ ^(0|[1-9][0-9]?)$ ]] && [ "$score" -le 10 ] ||
            monkey_fail "the score is \"$score\", not 0 to 10"
        [ "$score" -gt "$BEST_SCORE" ] && BEST_SCORE=$score
    fi
    # With the result window on the screen the registration window is hidden,
    # so only the result window's Exit or close can have ended the program:
    # a defined way, whatever the last action aimed at (with the clock this
    # fast, the time-up and result windows can come up in the middle of keys
    # or a click aimed at another window). Otherwise one of the last actions
    # must have been on the registration window or the result window (closed
    # through its title bar, it is hidden by the time the program ends), or
    # typing on the time-up window (a space presses its Exit, the next one
    # the result window's Exit).
    local recent
    [ "$shown" = 1 ] && legit=1
    for recent in "${RECENT[@]}"; do
        case $recent in
        *:"$REGISTRATION" | *:"$RESULT" | type:"$TIMEUP") legit=1 ;;
        esac
    done
    [ "$legit" -eq 1 ] ||
        monkey_fail "the program ended after actions on other windows only: ${RECENT[*]}"
    local how=registration
    [ -n "$score" ] && how=result
    ENDS[$how]=$((${ENDS[$how]:-0} + 1))
    printf -- '--- run %d ended: status 0, score "%s", result shown %s\n' "$RUN" "$score" "$shown" >>"$ACTION_LOG"
}

# After an action: the program answers, or it has ended (then it must have
# ended well, and it is started again).
STDERR_LINES=0
after_action() {
    look
    local lines
    lines=$(wc -l <"$E2E_TMP/stderr")
    [ $((lines - STDERR_LINES)) -lt 50 ] ||
        monkey_fail "stderr grew by $((lines - STDERR_LINES)) lines: $(tail -n 3 "$E2E_TMP/stderr" | cut -c1-200)"
    STDERR_LINES=$lines
    if [ -n "$DOUBLE_ON" ]; then
        local id n
        for id in "${WINDOWS[@]}"; do
            n=${TITLE_OF[$id]#Вопрос }
            [[ $n =~ ^[0-9]+$ ]] && [ "$n" -gt $((DOUBLE_ON + 1)) ] &&
                monkey_fail "a double click on Next of question $DOUBLE_ON went on to question $n"
        done
        DOUBLE_ON=
    fi
    if [ -n "$HELD_FROM" ] && [ "$PING_STATUS" -eq 3 ]; then
        case $HELD_FROM in
        "$REGISTRATION" | "$RESULT") ;;
        *) monkey_fail "a key held down on \"$HELD_FROM\" ended the program" ;;
        esac
    fi
    HELD_FROM=
    case $PING_STATUS in
    0) program_running && return 0 ;;
    1) program_running && monkey_fail "the program did not answer for $((ANSWER_MS / 1000)) s" ;;
    3) ;;
    *) monkey_fail "x11_ping failed ($PING_STATUS)" ;;
    esac
    poll 30 program_stopped || monkey_fail "the registration window is gone but the program still runs"
    check_end
    start_run
}

# ---------------------------------------------------------------- the run

start_display

# The sped-up clock: ten minutes run out in about 3 s of real time.
start_run
started=$(date +%s)
press "$MAIN" Return
wait_window "$TIMEUP" 60
log "time ran out $(($(date +%s) - started)) s after Start (x$SPEED clock)"

look
while [ "$DONE" -lt "$ACTIONS" ]; do
    if [ ${#WINDOWS[@]} -eq 0 ]; then
        # Possible for a while: every window closed, the clock still running.
        poll 30 has_windows_or_ended || monkey_fail "the program runs with no window for 30 s"
        if [ ${#WINDOWS[@]} -eq 0 ]; then
            after_action
            continue
        fi
    fi
    DONE=$((DONE + 1))
    pick_target
    pick 100
    if [ "$PICK" -lt 42 ]; then do_click
    elif [ "$PICK" -lt 45 ]; then do_double_click
    elif [ "$PICK" -lt 70 ]; then do_key
    elif [ "$PICK" -lt 73 ]; then do_hold
    elif [ "$PICK" -lt 76 ]; then do_alt_f4
    elif [ "$PICK" -lt 79 ]; then do_close_request
    elif [ "$PICK" -lt 91 ]; then do_type
    elif [ "$PICK" -lt 97 ]; then do_paste
    else do_wait
    fi
    RECENT=("${RECENT[@]: -2}" "$ACTION:$TARGET_TITLE")
    after_action
    if [ $((DONE % 100)) -eq 0 ]; then
        progress "$DONE of $ACTIONS actions done, run $RUN of the program; ended well so far:" \
            "$((${ENDS[registration]:-0} + ${ENDS[result]:-0})) times"
    fi
    if [ $((DONE % 500)) -eq 0 ]; then
        log "windows seen: $(printf '%s; ' "${!SEEN[@]}")"
    fi
done

# The end: finish the quiz the way a pupil may, and leave.
finish() {
    look
    local id left top width height
    for id in "${WINDOWS[@]}"; do
        TARGET=$id TARGET_TITLE=${TITLE_OF[$id]-}
        case $TARGET_TITLE in
        "$RESULT" | "$REGISTRATION")
            note "close request, to finish"
            send_to_target wmctrl -i -c "$id"
            RECENT=("close:$TARGET_TITLE")
            return 0 ;;
        "$TIMEUP")
            note "Exit of the time-up window, to finish"
            form_titled "$TIMEUP"
            control_place "$FORM" BitBtn1
            read -r left top width height <<<"$CONTROL"
            send_to_target xdotool key Escape mousemove --window "$id" $((left + width / 2)) $((top + height / 2)) \
                click --delay 1 1 ;;
        esac
    done
    program_stopped
}
poll 60 finish || monkey_fail "the program could not be brought to an end within 60 s"
poll 30 program_stopped || monkey_fail "the program still runs after its last window was closed"
check_end
[ -n "$XCLIP_PID" ] && stop_pid "$XCLIP_PID"

progress "$DONE actions in $RUN runs; ended from the registration window ${ENDS[registration]:-0} times," \
    "from the result ${ENDS[result]:-0} times; best score $BEST_SCORE"
log "windows seen: $(printf '%s; ' "${!SEEN[@]}")"
exit 0
