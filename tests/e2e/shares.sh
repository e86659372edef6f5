#!/usr/bin/env bash
# The quiz on a real display while its results share hangs: the share's
# server (Samba through smbnetfs, then sshd through sshfs without reconnect)
# frozen with SIGSTOP before the program starts. For each:
#  - the registration window is painted and takes input (typed text read
#    back), and every window answers a window manager's ping throughout;
#  - the result window shows the red line ("не отвечает") and the record is
#    kept in the pupil's outbox;
#  - after "Выход" the process ends while the server is still frozen (the
#    time it took is logged);
#  - once the server answers again (SIGCONT), the record is in the share's
#    folder exactly once and the outbox is empty.
#   shares.sh ARITHQUIZ_PROBE X11_PING
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
PING=${2:-}
[ -n "$PING" ] && [ -x "$PING" ] || { echo "usage: $0 PATH-TO-arithquiz_probe PATH-TO-x11_ping" >&2; exit 2; }
source "$(dirname "$0")/../shares/lib.sh"
# The share's user (nobody) must reach the servers' folders inside the work folder.
chmod 755 "$E2E_TMP"
TMPDIR=$E2E_TMP shares_init --no-trap
trap 'status=$?; shares_stop_all; (exit $status); e2e_cleanup' EXIT

home="$E2E_TMP/home"
outbox="$home/data/ArithmeticQuiz/outbox"
records_in() { find "$1" -maxdepth 1 -type f -name '*.json' 2>/dev/null | wc -l; }
records_are() { [ "$(records_in "$1")" -eq "$2" ]; }
ms() { echo $(($(date +%s%N) / 1000000)); }

red_pixels() {
    local x y w h
    read -r x y w h <<<"$(client_geometry "$1")"
    import -window root -crop "640x32+$((x + 20))+$((y + 158))" +repage -depth 8 txt:- 2>/dev/null | grep -c '#FF0000'
}
red_line_shown() { [ "$(red_pixels "$WIN")" -gt 100 ]; }
answers() { "$PING" "$1" 2000 || fail "the window $1 did not answer a ping within 2 s (status $?)"; }
frozen() { grep -q '^State:.*T' "/proc/$1/status"; }

# frozen_quiz NAME SHARE SERVER_PID SERVER_FOLDER
frozen_quiz() {
    local name=$1 share=$2 server=$3 folder=$4 t0 t1 n
    share_freeze "$server"
    : >"$E2E_TMP/stdout"
    : >"$E2E_TMP/stderr"
    mkdir -p "$home"
    t0=$(ms)
    env QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_DIRS="$E2E_TMP/xdg" \
        "$PROGRAM" --results "$share" >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr" &
    PROGRAM_PID=$!
    wait_window "Арифметическая прогрессия"
    t1=$(ms)
    answers "$WIN"
    type_text "$WIN" "Павлова"
    expect_field "$WIN" "Павлова"
    press "$WIN" Tab
    type_text "$WIN" "7 А"
    log "$name frozen: registration window up $((t1 - t0)) ms after the start, typing taken"
    click_control "$WIN" BitBtn1
    for n in $(seq 1 10); do
        wait_window "Вопрос $n"
        answers "$WIN"
        press "$WIN" Return
    done
    wait_window "Результат"
    answers "$WIN"
    poll 10 red_line_shown || fail "$name: no red line while the server is frozen"
    [ "$n" = 10 ] && snap "$name-frozen-red-line" >/dev/null
    records_are "$outbox" 1 || fail "$name: the record is not in the outbox"
    t0=$(ms)
    click_control_button "$WIN" BitBtn2
    poll 20 program_stopped || fail "$name: the program does not end while the server is frozen"
    t1=$(ms)
    wait_program_exit 1
    frozen "$server" || fail "$name: the server was not frozen all along"
    log "$name frozen: the process ended $((t1 - t0)) ms after Выход"
    echo "$name $((t1 - t0))" >>"$E2E_TMP/exit-times"
    share_thaw "$server"
    log "$name thawed"
    deliver() {
        "$PROGRAM" --deliver --results "$share" >>"$E2E_TMP/deliver.out" 2>>"$E2E_TMP/deliver.err"
        records_are "$outbox" 0 || { sleep 0.5; false; }
    }
    HOME="$home" XDG_DATA_HOME="$home/data" poll 90 deliver || fail "$name: the record stays in the outbox"
    [ "$(grep -l Павлова "$folder"/*.json | wc -l)" -eq 1 ] || fail "$name: the record is not in the share exactly once"
    log "$name: the record is in the share once after the server came back$(sed -n 's/^/, --deliver said: /p' "$E2E_TMP/deliver.out" | tail -1)"
    : >"$E2E_TMP/deliver.out"
    rm -f "$folder"/*.json
}

start_display
mkdir -p "$SHARES_TMP/export" "$SHARES_TMP/sftp"
"$PROGRAM" --init-results "$SHARES_TMP/export" >/dev/null || fail "--init-results"
"$PROGRAM" --init-results "$SHARES_TMP/sftp" >/dev/null || fail "--init-results"
samba_start "$SHARES_TMP/export"
smbnetfs_mount
sshd_start
sshfs_mount "$SHARES_TMP/sftp" "$SHARES_TMP/sshfs"
frozen_quiz samba "$SAMBA_SHARE" "$SAMBA_PID" "$SHARES_TMP/export"
frozen_quiz sshfs "$SHARES_TMP/sshfs" "$SSHD_PID" "$SHARES_TMP/sftp"
cp "$E2E_TMP/exit-times" "${SHARES_EXIT_TIMES:-/dev/null}" 2>/dev/null
exit 0
