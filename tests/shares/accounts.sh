#!/usr/bin/env bash
# Two pupils' accounts on one Samba drop folder, as a school sets it up
# (README: records 0640, of the teacher's group): each pupil's record
# arrives, and what one pupil can do to another's through the share.
#   accounts.sh RESULTS_DRIVER ARITHQUIZ
#  - a record of each account arrives, owned by its account, read by the
#    teacher's group;
#  - the second pupil cannot list the folder, nor read, remove, rename,
#    write over or replace the first one's record;
#  - a record of the second pupil's given the very name of the first one's
#    goes in under a name of its own, and the first record stays as it was.
set -u
set -o pipefail
export LC_ALL=C.UTF-8
driver=${1:?usage: $0 RESULTS_DRIVER ARITHQUIZ}
program=${2:?}
source "$(dirname "$0")/lib.sh"
shares_init

log() { echo "[shares_accounts $(date +%T)] $*" >&2; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# The second pupil's account: a system account of every Debian machine, in
# neither the teacher's group nor the first pupil's.
second=games
id "$second" >/dev/null 2>&1 || fail "the system account $second is missing"
id -nG "$second" | grep -qw daemon && fail "$second is in the teacher's group"

shares_pupil_env "$SHARES_TMP/first" first_env
shares_pupil_env "$SHARES_TMP/second" second_env
export_dir="$SHARES_TMP/export"
mkdir -p "$export_dir"
chgrp daemon "$export_dir"
"${first_env[@]}" "$program" --init-results "$export_dir" >/dev/null || fail "--init-results on the server"
samba_start "$export_dir"
samba_add_user "$second" second-secret
smbnetfs_mount "$SHARES_TMP/smb"
first_share=$SAMBA_SHARE
smbnetfs_mount "$SHARES_TMP/smb-$second" "$second" second-secret
second_share=$SAMBA_SHARE

# finish PUPIL-ENV-NAME SURNAME SHARE : a quiz taken and delivered.
finish() {
    local -n pupil=$1
    "${pupil[@]}" QT_QPA_PLATFORM=offscreen QUIZ_DRIVE=finish QUIZ_SURNAME="$2" QUIZ_CLASS="7 А" \
        "$driver" --results "$3" >"$SHARES_TMP/$2.out" 2>"$SHARES_TMP/$2.err" || fail "$2: status $?"
}
holding() { grep -l "$1" "$export_dir"/*.json 2>/dev/null; }
finish first_env "Первый" "$first_share"
shares_poll 30 holding '"Первый"' >/dev/null || fail "the first pupil's record did not arrive"
finish second_env "Второй" "$second_share"
shares_poll 30 holding '"Второй"' >/dev/null || fail "the second pupil's record did not arrive"
mine=$(holding '"Первый"')
theirs=$(holding '"Второй"')
[ "$(stat -c '%U %G %a' "$mine")" = "nobody daemon 640" ] || fail "the first record: $(stat -c '%U %G %a' "$mine")"
[ "$(stat -c '%U %G %a' "$theirs")" = "$second daemon 640" ] || fail "the second record: $(stat -c '%U %G %a' "$theirs")"
setpriv --reuid=daemon --regid=daemon --clear-groups cat "$mine" "$theirs" >/dev/null ||
    fail "the teacher's group cannot read the records"
log "a record of each account, each the teacher's group's to read"

# What the second pupil can do to the first one's record, through the share.
name=$(basename "$mine")
sum=$(sha256sum <"$mine")
! ls "$second_share" >/dev/null 2>&1 || fail "the second pupil lists the drop folder"
! cat "$second_share/$name" >/dev/null 2>&1 || fail "the second pupil reads the first one's record"
! rm -f "$second_share/$name" 2>/dev/null || [ -e "$mine" ] || fail "the second pupil removed the first one's record"
! mv "$second_share/$name" "$second_share/taken.json" 2>/dev/null || [ -e "$mine" ] ||
    fail "the second pupil renamed the first one's record"
! (echo forged >"$second_share/$name") 2>/dev/null || fail "the second pupil wrote over the first one's record"
echo '{"forged": true}' >"$second_share/.forged.part" || fail "the second pupil cannot write into the drop folder"
! mv -f "$second_share/.forged.part" "$second_share/$name" 2>/dev/null || fail "the second pupil replaced the first one's record"
[ "$(sha256sum <"$mine")" = "$sum" ] || fail "the first record changed"
log "the second pupil neither lists, reads, removes, renames, writes over nor replaces the first one's record"

# A record of the second pupil's that comes with the first one's very name
# (copied from a neighbour's machine, or made up): it goes in beside it.
outbox="$SHARES_TMP/second/home/.local/share/ArithmeticQuiz/outbox"
mkdir -p "$outbox"
sed 's/"Второй"/"Второй копия"/' "$theirs" >"$outbox/$name"
"${second_env[@]}" "$program" --deliver --results "$second_share" >"$SHARES_TMP/clash.out" 2>"$SHARES_TMP/clash.err" ||
    fail "--deliver: status $?: $(cat "$SHARES_TMP/clash.err")"
grep -q "another file stands at the name $name" "$SHARES_TMP/clash.err" ||
    fail "--deliver did not say the name was taken: $(cat "$SHARES_TMP/clash.err")"
copy=$(holding '"Второй копия"')
[ -n "$copy" ] && [ "$copy" != "$mine" ] || fail "the record under the taken name did not go in beside it"
[ "$(sha256sum <"$mine")" = "$sum" ] || fail "the first record changed under a delivery at its name"
[ -z "$(find "$outbox" -name '*.json')" ] || fail "the record stays in the outbox"
log "a record at another pupil's name went in as $(basename "$copy"); the other stays as it was"
log PASS
