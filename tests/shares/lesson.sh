#!/usr/bin/env bash
# The quiz's progress on real network shares (tests/shares/lib.sh: Samba
# through smbnetfs, sshd through sshfs), the pupils played by results_driver
# offscreen, lesson/silence=15 in the school's settings:
#  1. progress arrives in live/ on both servers, and --lesson shows it;
#  2. the sshd frozen mid-quiz: the quiz goes on, the lesson read on the
#     server says "нет связи" after the silence, then catches up once the
#     server is back, one row;
#  3. the share unmounted mid-quiz: nothing under the empty mount point, the
#     progress kept; the record delivered once after the share is back, the
#     quiz shown once;
#  4. the courier killed: the quiz goes on and its record still arrives.
#   lesson.sh RESULTS_DRIVER ARITHQUIZ
set -u
set -o pipefail
export LC_ALL=C.UTF-8
driver=${1:?usage: $0 RESULTS_DRIVER ARITHQUIZ}
program=${2:?}
source "$(dirname "$0")/lib.sh"
shares_init

log() { echo "[shares_lesson $(date +%T)] $*" >&2; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
work="$SHARES_TMP/pupils"
mkdir -p "$work/log" "$work/xdg/arithquiz"
printf '[lesson]\nsilence=15\n' >"$work/xdg/arithquiz/arithquiz.conf"
run_env=(env -i PATH="$PATH" XDG_CONFIG_DIRS="$work/xdg" LC_ALL=C.UTF-8)
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -z "${!name:-}" ] || run_env+=("$name=${!name}")
done
quiz_pids=()
# quiz NAME MODE FOLDER : a pupil on a machine of its own (home, outbox), in the background; PID its process.
quiz() {
    local home="$work/m-$1"
    mkdir -p "$home/runtime"
    chmod 700 "$home/runtime"
    "${run_env[@]}" HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_DATA_HOME="$home/data" QT_QPA_PLATFORM=offscreen \
        QUIZ_DRIVE="$2" QUIZ_SURNAME="$1" QUIZ_CLASS="7 А" "$driver" --results "$3" \
        >"$work/log/$1.out" 2>"$work/log/$1.err" &
    PID=$!
    quiz_pids+=("$PID")
}
outbox_of() { echo "$work/m-$1/data/ArithmeticQuiz/outbox"; }
answered() { grep -q 'answered 3' "$work/log/$1.out"; }
records() { find "$1" -maxdepth 1 -type f -name '*.json' 2>/dev/null | wc -l; }
has_records() { [ "$(records "$1")" -eq "$2" ]; }
# lesson_line FOLDER NAME STATE : --lesson of FOLDER shows NAME once, in STATE.
lesson_line() {
    "${run_env[@]}" "$program" --lesson "$1" >"$work/log/lesson.out" 2>"$work/log/lesson.err" || return 1
    [ "$(grep -c $'\t'"$2"$'\t' "$work/log/lesson.out")" -eq 1 ] &&
        grep $'\t'"$2"$'\t' "$work/log/lesson.out" | cut -f6 | grep -qx -- "$3"
}
expect_lesson() {
    shares_poll "${4:-30}" lesson_line "$1" "$2" "$3" || fail "--lesson $1: want $2 [$3], got: $(cat "$work/log/lesson.out" "$work/log/lesson.err")"
}
progress_of() { grep -l "\"surname\":\"$2\"" "$1"/live/*.json 2>/dev/null | head -1; }
has_progress() { [ -n "$(progress_of "$1" "$2")" ] && grep -q '"answered":3' "$(progress_of "$1" "$2")"; }
cleanup_quizzes() {
    local pid
    for pid in "${quiz_pids[@]}"; do kill -CONT "$pid" 2>/dev/null; kill -KILL "$pid" 2>/dev/null; done
}
trap 'status=$?; cleanup_quizzes; (exit $status); shares_cleanup' EXIT

mkdir -p "$SHARES_TMP/export" "$SHARES_TMP/sftp"
"${run_env[@]}" "$program" --init-results "$SHARES_TMP/export" >/dev/null || fail "--init-results on the Samba server"
"${run_env[@]}" "$program" --init-results "$SHARES_TMP/sftp" >/dev/null || fail "--init-results on the sftp server"
samba_start "$SHARES_TMP/export"
smbnetfs_mount
sshd_start
sshfs_mount "$SHARES_TMP/sftp" "$SHARES_TMP/sshfs"
smb=$SAMBA_SHARE
ssh=$SHARES_TMP/sshfs

# ---- 1. progress arrives
quiz Алексеев three "$smb"
smb_pid=$PID
quiz Белова three "$ssh"
ssh_pid=$PID
shares_poll 30 has_progress "$SHARES_TMP/export" Алексеев || fail "Samba: no progress in live/: $(ls -la "$SHARES_TMP/export/live")"
shares_poll 30 has_progress "$SHARES_TMP/sftp" Белова || fail "sshfs: no progress in live/: $(ls -la "$SHARES_TMP/sftp/live")"
[ "$(stat -c %U "$(progress_of "$SHARES_TMP/export" Алексеев)")" = nobody ] || fail "Samba: progress not written as the share's user"
expect_lesson "$SHARES_TMP/export" Алексеев "идёт"
expect_lesson "$ssh" Белова "идёт"
grep -q '"chosen"' "$(progress_of "$SHARES_TMP/sftp" Белова)" && fail "the progress names the options chosen"
log "progress on Samba and sshfs: answered 3, running, no options chosen"

# ---- 2. the sshd frozen mid-quiz
share_freeze "$SSHD_PID"
expect_lesson "$SHARES_TMP/sftp" Белова "нет связи 1 мин" 40
kill -0 "$ssh_pid" || fail "the quiz ended while its share was frozen"
state=$(awk '{print $3}' "/proc/$ssh_pid/stat")
[ "$state" != D ] || fail "the quiz itself waits on the frozen share"
share_thaw "$SSHD_PID"
expect_lesson "$SHARES_TMP/sftp" Белова "идёт" 40
[ "$(ls "$SHARES_TMP/sftp/live" | grep -c .)" -eq 1 ] || fail "frozen: more than one progress file: $(ls "$SHARES_TMP/sftp/live")"
log "frozen server: the quiz went on, \"нет связи\" after the silence, one row again after"

# ---- 3. the share unmounted mid-quiz
share_unmount "$ssh"
kill -TERM "$ssh_pid"
wait "$ssh_pid" 2>/dev/null
[ -z "$(ls -A "$ssh")" ] || fail "unmounted: something written under the mount point: $(ls -A "$ssh")"
[ "$(records "$(outbox_of Белова)")" -eq 1 ] || fail "unmounted: the record is not kept in the outbox"
sshfs_mount "$SHARES_TMP/sftp" "$SHARES_TMP/sshfs"
# --deliver as a school's timer runs it: a record its quiz's courier is still
# giving up on is locked, and goes with a later round.
deliver_kept() {
    "${run_env[@]}" HOME="$work/m-Белова" XDG_DATA_HOME="$work/m-Белова/data" "$program" --deliver \
        >>"$work/log/deliver.out" 2>>"$work/log/deliver.err"
    has_records "$(outbox_of Белова)" 0
}
shares_poll 30 deliver_kept || fail "--deliver after the share came back: $(cat "$work/log/deliver.out" "$work/log/deliver.err")"
[ "$(records "$SHARES_TMP/sftp")" -eq 1 ] || fail "unmounted: $(records "$SHARES_TMP/sftp") records delivered, want 1"
expect_lesson "$ssh" Белова "прерван"
[ -z "$(ls -A "$SHARES_TMP/sftp/live")" ] || fail "unmounted: the progress stays beside its record: $(ls -A "$SHARES_TMP/sftp/live")"
log "unmounted share: nothing under the mount point, the record delivered once when it was back, shown once"

# ---- 4. the courier killed
courier=$(pgrep -P "$smb_pid" -f -- '--courier' | head -1)
[ -n "$courier" ] || fail "no courier under the quiz $smb_pid"
kill -KILL "$courier"
kill -0 "$smb_pid" || fail "the quiz ended with its courier"
kill -TERM "$smb_pid"
wait "$smb_pid" 2>/dev/null
shares_poll 30 has_records "$SHARES_TMP/export" 1 || fail "courier killed: the record did not arrive"
expect_lesson "$SHARES_TMP/export" Алексеев "прерван"
log "courier killed: the quiz went on, its record arrived, shown once"
log PASS
