#!/usr/bin/env bash
# The teacher's window on a network share that stops answering: a real FUSE
# mount (sshfs, talking SFTP straight to OpenSSH's sftp-server through two
# FIFOs, no network and no login), frozen by stopping the server, so every
# file system call on the share waits. The window must
#  - say in its status line that the folder does not answer, and keep the rows
#    it read;
#  - stay responsive: the surname search still filters the table;
#  - come back when the share does;
#  - end at once when closed while the share hangs: the folder is read by a
#    process of its own, the only one Linux keeps in the FUSE call its server
#    has taken (until the server answers).
if [ -z "${A11Y_SESSION_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "dbus-run-session is missing (package dbus-daemon)" >&2; exit 2; }
    exec env A11Y_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

HERE=$(dirname "$0")
SFTP_SERVER=/usr/lib/openssh/sftp-server
for tool in sshfs fusermount3 mountpoint; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup.sh installs sshfs and fuse3)"
done
[ -x "$SFTP_SERVER" ] || fail "$SFTP_SERVER is missing (package openssh-sftp-server)"
[ -e /dev/fuse ] || fail "/dev/fuse is missing: this machine cannot mount FUSE file systems"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    fail "Debian's python3 cannot import pyatspi (package python3-pyatspi)"

SRC=$E2E_TMP/server/7a
MNT=$E2E_TMP/share
mkdir -p "$SRC" "$MNT"
SFTP_PID=
SSHFS_PID=

# The share is unfrozen and unmounted whatever happens, before lib.sh's cleanup.
on_exit() {
    local status=$?
    [ -z "$SFTP_PID" ] || kill -CONT "$SFTP_PID" 2>/dev/null
    mountpoint -q "$MNT" && fusermount3 -u -z "$MNT"
    stop_pid "$SSHFS_PID"
    stop_pid "$SFTP_PID"
    (exit "$status")
    e2e_cleanup
}
trap on_exit EXIT

# Two records, of the first format, as earlier versions wrote them.
now=$(date '+%Y-%m-%dT%H:%M:%S%:z')
for pupil in "Иванов 7 a" "Петрова 9 b"; do
    read -r surname score name <<<"$pupil"
    cat >"$SRC/$name.json" <<JSON
{"format": "arithquiz-result", "formatVersion": 1, "surname": "$surname", "class": "7 А", "score": $score,
 "questions": [$(for q in 1 2 3 4 5 6 7 8 9 10; do printf '{"chosen": null, "right": false}'; [ $q = 10 ] || printf ', '; done)],
 "ended": "finished", "startTime": "$now", "endTime": "$now", "secondsUsed": 300, "machine": "lab-01", "version": "1.0.0"}
JSON
done

mkfifo "$E2E_TMP/to-server" "$E2E_TMP/to-client" || fail "could not make the FIFOs"
"$SFTP_SERVER" <"$E2E_TMP/to-server" >"$E2E_TMP/to-client" 2>"$E2E_TMP/sftp.log" &
SFTP_PID=$!
# The writing end first: each side's open of a FIFO waits for the other end.
sshfs -f -o passive,cache=no ":$SRC" "$MNT" >"$E2E_TMP/to-server" <"$E2E_TMP/to-client" 2>"$E2E_TMP/sshfs.log" &
SSHFS_PID=$!
share_up() { mountpoint -q "$MNT" && [ -f "$MNT/a.json" ]; }
poll 20 share_up || fail "sshfs did not mount the share: $(cat "$E2E_TMP/sshfs.log")"
log "share mounted: sftp-server $SFTP_PID, sshfs $SSHFS_PID"

start_display
start_teacher "$MNT"

TABLE=
rows_are() {
    TABLE=$(/usr/bin/python3 "$HERE/a11y_table.py" "$PROGRAM_PID" "$TITLE" "Записи учеников" 2>/dev/null |
        cut -f2,3) && [ "$TABLE" = "$1" ]
}
expect_rows() {
    poll 20 rows_are "$1" || fail "class table: want [$1], got [$TABLE]"
}
STATUS=
status_matches() { # PATTERN (grep -E)
    STATUS=$(/usr/bin/python3 "$HERE/a11y_tree.py" "$PROGRAM_PID" "$TITLE" 2>/dev/null |
        awk -F'\t' '$2 == "label" && $4 == "Состояние" { print $3 }')
    grep -qE -- "$1" <<<"$STATUS"
}
expect_status() {
    poll 20 status_matches "$1" || fail "status line: want /$1/, got [$STATUS]"
}

T=$'\t'
expect_rows "Иванов${T}7 из 10
Петрова${T}9 из 10"
expect_status "^Папка $(regex_quote "$MNT"): записей 2, "

# ---- the share stops answering
kill -STOP "$SFTP_PID" || fail "could not stop the SFTP server"
log "share frozen"
expect_status "^Папка $(regex_quote "$MNT") не отвечает; показано прочитанное в [0-9]{2}:[0-9]{2}:[0-9]{2}\.$"
snap hung >/dev/null
# ... and the window answers: the search filters the rows it has.
/usr/bin/python3 "$HERE/a11y_table.py" "$PROGRAM_PID" "$TITLE" "Поиск по фамилии" --focus ||
    fail "could not give the search box the focus"
type_text "$window" "петр"
expect_rows "Петрова${T}9 из 10"
press "$window" ctrl+a BackSpace
expect_rows "Иванов${T}7 из 10
Петрова${T}9 из 10"

# ---- it answers again, and a record written meanwhile comes in
cp "$SRC/b.json" "$SRC/c.json.part" && sed -i 's/Петрова/Жукова/' "$SRC/c.json.part" && mv "$SRC/c.json.part" "$SRC/c.json" ||
    fail "could not write c.json"
kill -CONT "$SFTP_PID" || fail "could not resume the SFTP server"
log "share resumed"
expect_status "^Папка $(regex_quote "$MNT"): записей 3, "
expect_rows "Жукова${T}9 из 10
Иванов${T}7 из 10
Петрова${T}9 из 10"

# ---- closed while the share hangs: the window and its process end at once;
# the folder's reader, stuck in the share, goes when the share answers.
kill -STOP "$SFTP_PID" || fail "could not stop the SFTP server"
expect_status "не отвечает"
press "$window" ctrl+q
no_window() { [ -z "$(program_windows)" ]; }
poll 20 no_window || fail "the window is still shown after Ctrl+Q: $(program_windows)"
wait_program_exit 5
[ "$EXIT_STATUS" -eq 0 ] || fail "the window ended with status $EXIT_STATUS"
kill -CONT "$SFTP_PID" || fail "could not resume the SFTP server"
exit 0
