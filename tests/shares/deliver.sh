#!/usr/bin/env bash
# Delivery into real network shares on this machine, without a display: a
# Samba server mounted through smbnetfs and an sshd mounted with sshfs
# (tests/shares/lib.sh), the pupils played by results_driver offscreen.
#   deliver.sh RESULTS_DRIVER ARITHQUIZ
#  1. thirty programs finishing at once, on each share: thirty whole records;
#     on Samba into a drop folder its user cannot list;
#  2. the Samba server killed in the middle of deliveries: no damaged record,
#     each delivered once when it is back; a record kept on the pupil's
#     machine and delivered the next morning keeps the time it was written;
#  3. the share unmounted, so its mount point is an empty local folder:
#     nothing written there, the red line's reason on stderr, the record
#     delivered once the share is back, keeping the time it was written;
#  4. --summary of a share whose server stops answering: a line and status 1
#     after its quiet limit, not a terminal held until the server is back.
set -u
set -o pipefail
export LC_ALL=C.UTF-8
driver=${1:?usage: $0 RESULTS_DRIVER ARITHQUIZ}
program=${2:?}
source "$(dirname "$0")/lib.sh"
shares_init

log() { echo "[shares_deliver $(date +%T)] $*" >&2; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
work="$SHARES_TMP/pupils"
mkdir -p "$work/log"
shares_pupil_env "$work" run_env
outbox="$work/home/.local/share/ArithmeticQuiz/outbox"
records() { find "$1" -maxdepth 1 -type f -name '*.json' 2>/dev/null | wc -l; }
has_records() { [ "$(records "$1")" -eq "$2" ]; }
some_records() { [ "$(records "$1")" -gt 0 ]; }

# finish_many N FOLDER TAG : N pupils finishing at once, delivering into FOLDER.
finish_many() {
    local n=$1 folder=$2 tag=$3 i batch=()
    for i in $(seq 1 "$n"); do
        "${run_env[@]}" QT_QPA_PLATFORM=offscreen QUIZ_DRIVE=finish QUIZ_SURNAME="Ученик $tag $i" QUIZ_CLASS="7 А" \
            "$driver" --results "$folder" >"$work/log/$tag-$i.out" 2>"$work/log/$tag-$i.err" &
        batch+=("$!")
    done
    for pid in "${batch[@]}"; do wait "$pid" || fail "$tag: a program ended with status $?"; done
}

# whole_table FOLDER N WHAT : --summary of the server's own folder shows N
# rows and skips nothing (no damaged record, none twice).
whole_table() {
    "${run_env[@]}" "$program" --summary "$1" >"$work/log/table.txt" 2>"$work/log/table.err" || fail "$3: --summary status $?"
    [ ! -s "$work/log/table.err" ] || fail "$3: --summary skipped files: $(head -3 "$work/log/table.err")"
    # Rows, not the flags under them (quizzes started at once on one machine look like copies).
    local rows
    rows=$(grep -cE '^7 А +Ученик [a-z]+ [0-9]+ ' "$work/log/table.txt")
    [ "$rows" -eq "$2" ] || fail "$3: $rows rows, want $2"
}

# deliver_until_empty FOLDER : --deliver, as a school's timer runs it, until the
# outbox is empty. Records whose earlier delivery is still giving up on the
# dead server are locked, and wait for a later round.
deliver_once() {
    "${run_env[@]}" "$program" --deliver --results "$1" >>"$work/log/deliver.out" 2>>"$work/log/deliver.err"
    has_records "$outbox" 0 || { sleep 0.5; false; }
}
deliver_until_empty() {
    shares_poll 60 deliver_once "$1" || fail "the outbox keeps $(records "$outbox") records: $(tail -3 "$work/log/deliver.err")"
}
# deliveries_ended : no --deliver or --courier of these pupils runs any more
# (a delivery cut off by a dead server may still be giving up, and removes
# its temporary file itself once it does).
deliveries_ended() {
    local pid
    for pid in $(pgrep -f -- '--(deliver|courier)'); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "HOME=$work/home" && return 1
    done
    return 0
}

# ---- the servers: Samba serving a drop folder, sshd serving a plain one
mkdir -p "$SHARES_TMP/export" "$SHARES_TMP/sftp"
chgrp daemon "$SHARES_TMP/export" # the teacher's group (an existing system group no pupil is in)
"${run_env[@]}" "$program" --init-results "$SHARES_TMP/export" >"$work/log/init.out" || fail "--init-results on the server"
[ "$(stat -c %a "$SHARES_TMP/export")" = 3733 ] || fail "the server's folder is not a drop folder: $(stat -c %a "$SHARES_TMP/export")"
"${run_env[@]}" "$program" --init-results "$SHARES_TMP/sftp" >/dev/null || fail "--init-results on the sftp server"
samba_start "$SHARES_TMP/export"
smbnetfs_mount
sshd_start
sshfs_mount "$SHARES_TMP/sftp" "$SHARES_TMP/sshfs"
smb=$SAMBA_SHARE
ssh=$SHARES_TMP/sshfs
! ls "$smb" >/dev/null 2>&1 || fail "the pupil can list the Samba drop folder"

# ---- 1. thirty at once
finish_many 30 "$smb" smb
shares_poll 60 has_records "$SHARES_TMP/export" 30 || fail "Samba: $(records "$SHARES_TMP/export") of 30 records arrived"
whole_table "$SHARES_TMP/export" 30 "thirty on Samba"
shares_poll 20 has_records "$outbox" 0 || fail "Samba: $(records "$outbox") records stay in the outbox"
[ -z "$(find "$SHARES_TMP/export" -name '*.part')" ] || fail "Samba: temporary files left"
[ "$(stat -c %U "$(find "$SHARES_TMP/export" -name '*.json' | head -1)")" = nobody ] || fail "Samba: records not written as the share's user"
# The README's settings: every record 0640 and the teacher's group's, which reads it; no other account does.
wrong=$(find "$SHARES_TMP/export" -name '*.json' ! -perm 0640 -o -name '*.json' ! -group daemon | head -3)
[ -z "$wrong" ] || fail "Samba: records not 0640 of the group daemon: $(stat -c '%n %a %G' $wrong)"
record=$(find "$SHARES_TMP/export" -name '*.json' | head -1)
setpriv --reuid=daemon --regid=daemon --clear-groups cat "$record" >/dev/null || fail "Samba: the teacher's group cannot read a record"
! setpriv --reuid=www-data --regid=www-data --clear-groups cat "$record" >/dev/null 2>&1 || fail "Samba: another account reads a record"
log "thirty programs at once into the Samba drop folder: thirty whole records"
finish_many 30 "$ssh" ssh
shares_poll 60 has_records "$SHARES_TMP/sftp" 30 || fail "sshfs: $(records "$SHARES_TMP/sftp") of 30 records arrived"
whole_table "$SHARES_TMP/sftp" 30 "thirty on sshfs"
shares_poll 20 has_records "$outbox" 0 || fail "sshfs: $(records "$outbox") records stay in the outbox"
log "thirty programs at once over sshfs: thirty whole records"

# ---- 2. the Samba server killed in the middle of deliveries
rm -f "$SHARES_TMP/export/"*.json
finish_many 10 "$smb" killed &
batch=$!
# The server dies as the first records arrive, while the others are on their way.
shares_poll 60 some_records "$SHARES_TMP/export" || fail "killed: no record arrived before the kill"
samba_kill
wait "$batch" || fail "killed: the programs failed"
before=$(records "$SHARES_TMP/export")
kept=$(records "$outbox")
log "server killed: $before records arrived before, $kept kept in the outbox, $(find "$SHARES_TMP/export" -name '*.part' | wc -l) temporary files left"
samba_start "$SHARES_TMP/export"
shares_poll 30 shares_answers "$smb" || fail "the share did not come back"
deliver_until_empty "$smb"
sed 's/^/    --deliver: /' "$work/log/deliver.out" "$work/log/deliver.err" >&2
# The temporary files of the deliveries the server died under: each record
# cut off stayed in the outbox, and its next delivery found its temporary
# file by name (a pupil cannot list the drop folder) and removed it, or the
# cut-off delivery did itself once it gave up.
shares_poll 60 deliveries_ended || fail "killed: a cut-off delivery still runs a minute later"
[ -z "$(find "$SHARES_TMP/export" -name '*.part')" ] ||
    fail "killed: temporary files left after the next deliveries: $(find "$SHARES_TMP/export" -name '*.part' | wc -l)"
whole_table "$SHARES_TMP/export" 10 "after the server came back"
log "server killed mid-delivery: ten whole records, each once, after it came back"
# A record kept on the pupil's machine (its folder was not reachable: here
# not prepared, then gone) and delivered the next morning to the folder a
# person names for it.
mkdir -p "$work/elsewhere"
finish_many 1 "$work/elsewhere" late
[ "$(records "$outbox")" -eq 1 ] || fail "late: the outbox holds $(records "$outbox") records, want 1"
# A whole class's records kept so: a time the share takes only now and then
# shows in one of forty, not in one.
late_name=$(basename "$(find "$outbox" -maxdepth 1 -name '*.json')")
for i in $(seq 2 40); do
    twin=${late_name%????.json}$(printf '%04x' "$i").json
    sed "s/Ученик late 1\"/Ученик late $i\"/" "$outbox/$late_name" >"$outbox/$twin"
    cp "$outbox/${late_name%.json}.folder" "$outbox/${twin%.json}.folder"
done
[ "$(grep -l 'Ученик late' "$outbox"/*.json | wc -l)" -eq 40 ] || fail "late: the class's records were not made"
touch -m -d '-14 hours' "$outbox"/*.json
rmdir "$work/elsewhere"
# What a delivery of this record and a write of its progress leave when the
# server dies under them, whatever the moment of the kill: both go with the
# record's delivery.
# Written through the share, as the cut-off delivery wrote them: the share's
# own view of the folder knows them then, as it would.
for left in "$smb/.$late_name.000000.part" "$smb/live/.$late_name.000000.part"; do
    echo cut off >"$left" || fail "late: cannot plant $left"
done
[ -f "$SHARES_TMP/export/.$late_name.000000.part" ] && [ -f "$SHARES_TMP/export/live/.$late_name.000000.part" ] ||
    fail "late: the planted temporary files are not on the server"
deliver_until_empty "$smb"
[ -z "$(find "$SHARES_TMP/export" -name '*.part')" ] ||
    fail "late: temporary files of a delivery cut off stay after it: $(find "$SHARES_TMP/export" -name '*.part')"
grep -q "was kept for $work/elsewhere, which no longer exists" "$work/log/deliver.err" ||
    fail "late: --deliver did not say where the record was kept for: $(cat "$work/log/deliver.err")"
late=$(grep -l 'Ученик late' "$SHARES_TMP/export"/*.json)
[ "$(echo "$late" | wc -l)" -eq 40 ] || fail "late: $(echo "$late" | wc -l) of 40 records delivered"
fresh=$(find $late -mmin -600)
[ -z "$fresh" ] || fail "late: $(echo "$fresh" | wc -l) of 40 records delivered late do not keep the time they were written: $(stat -c '%n %y' $fresh)"
log "forty records kept on the pupil's machine, delivered to Samba the next morning, keep the time they were written"

# ---- 3. the share unmounted: its mount point is an empty local folder
share_unmount "$SHARES_TMP/sshfs"
[ -z "$(ls -A "$ssh")" ] || fail "the unmounted mount point is not empty"
"${run_env[@]}" QT_QPA_PLATFORM=offscreen QUIZ_DRIVE=finish QUIZ_SURNAME="Ученик unmounted 1" QUIZ_CLASS="7 А" \
    "$driver" --results "$ssh" >"$work/log/unmounted.out" 2>"$work/log/unmounted.err" || fail "unmounted: status $?"
shares_poll 20 grep -q 'not a prepared results folder' "$work/log/unmounted.err" ||
    fail "unmounted: no line on stderr: $(cat "$work/log/unmounted.err")"
[ -z "$(ls -A "$ssh")" ] || fail "the record went onto the local disk under the mount point: $(ls -A "$ssh")"
[ "$(records "$outbox")" -eq 1 ] || fail "unmounted: the outbox holds $(records "$outbox") records"
sshfs_mount "$SHARES_TMP/sftp" "$SHARES_TMP/sshfs"
touch -m -d '-14 hours' "$outbox"/*.json
deliver_until_empty "$ssh"
[ "$(find "$SHARES_TMP/sftp" -name '*.json' -mmin +600 | wc -l)" -eq 1 ] ||
    fail "unmounted: the record delivered late does not keep the time it was written"
[ "$(grep -c 'Ученик unmounted' <(cat "$SHARES_TMP/sftp"/*.json))" -eq 1 ] || fail "unmounted: not delivered once"
log "unmounted share: nothing on the local disk, delivered once the share is back"

# ---- 4. --summary of a share that stops answering
share_freeze "$SSHD_PID"
began=$(date +%s)
timeout 60 "${run_env[@]}" "$program" --summary "$ssh" >"$work/log/frozen.out" 2>"$work/log/frozen.err"
status=$?
took=$(($(date +%s) - began))
share_thaw "$SSHD_PID"
[ "$status" -eq 1 ] || fail "frozen: --summary ended with status $status after $took s: $(cat "$work/log/frozen.err")"
grep -q 'has not answered for 10 s' "$work/log/frozen.err" || fail "frozen: no line on stderr: $(cat "$work/log/frozen.err")"
[ ! -s "$work/log/frozen.out" ] || fail "frozen: a table was printed: $(head -3 "$work/log/frozen.out")"
"${run_env[@]}" "$program" --summary "$ssh" >"$work/log/thawed.out" 2>&1 || fail "thawed: --summary status $?"
rows=$(grep -c '^7 А  *Ученик' "$work/log/thawed.out")
[ "$rows" -eq 31 ] || fail "thawed: $rows rows, want 31"
log "frozen share: --summary gave up after $took s with a line and status 1; whole again once it answers"
log PASS
