#!/usr/bin/env bash
# The teacher's window on a Samba share (smbnetfs) whose server stops
# answering, without a display (offscreen). smbnetfs takes every call on the
# share at once and waits on the server, so a process that made one stays in
# the kernel, where no signal reaches it, until the server answers. The
# window reads the folder in a process of its own (--read-folder), so:
#  - with the server frozen and that reader stuck in the share, the window's
#    process ends at once on SIGTERM (what a logout sends);
#  - the reader goes by itself once the server answers again.
#   teacher.sh ARITHQUIZ
set -u
set -o pipefail
export LC_ALL=C.UTF-8
program=${1:?usage: $0 ARITHQUIZ}
here=$(dirname "$0")
source "$here/lib.sh"
shares_init

log() { echo "[shares_teacher $(date +%T)] $*" >&2; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work="$SHARES_TMP/teacher"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
mkdir -p "$SHARES_TMP/export"
"$program" --init-results "$SHARES_TMP/export" >/dev/null || fail "--init-results"
chmod 0777 "$SHARES_TMP/export" # the teacher's account reads what the pupils' wrote
cp "$here/../fixtures/first-format/"*.json "$SHARES_TMP/export/"
samba_start "$SHARES_TMP/export"
smbnetfs_mount

env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen \
    "$program" --teacher "$SAMBA_SHARE" >"$work/out" 2>"$work/err" &
window=$!
reader_of() { pgrep -f -- "--read-folder $SAMBA_SHARE" | head -n1; }
has_reader() { [ -n "$(reader_of)" ]; }
shares_poll 20 has_reader || fail "no folder reader started: $(cat "$work/err")"
reader=$(reader_of)

share_freeze "$SAMBA_PID"
# The reader's next scan (every 2 s) goes into the share and stays there.
in_share() { [ "$(cat "/proc/$reader/wchan" 2>/dev/null)" = request_wait_answer ]; }
shares_poll 20 in_share || { share_thaw "$SAMBA_PID"; fail "the reader never waited on the share: $(cat "/proc/$reader/wchan")"; }
kill -TERM "$window"
gone() { ! kill -0 "$window" 2>/dev/null; }
if ! shares_poll 3 gone; then
    share_thaw "$SAMBA_PID"
    fail "the window's process is still there 3 s after SIGTERM, with the share frozen"
fi
wait "$window"
status=$?
[ "$status" -eq 143 ] || fail "the window's process ended with status $status, not by the signal: $(cat "$work/err")"
kill -0 "$reader" 2>/dev/null || fail "the reader went too, so it was not stuck in the share"
log "share frozen, reader stuck in it: the window's process ended at once on SIGTERM"

share_thaw "$SAMBA_PID"
reader_gone() { ! kill -0 "$reader" 2>/dev/null; }
shares_poll 30 reader_gone || fail "the reader stays after the share answers again"
log "the share answers again: the reader went by itself"

# The report's files written into the share (smbnetfs offers neither
# RENAME_NOREPLACE nor links: the fallbacks), then written again over the
# teacher's own files of the first time.
for round in first again; do
    env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8 \
        "$program" --summary "$SAMBA_SHARE" --pdf "$SAMBA_SHARE/7a.pdf" --xlsx "$SAMBA_SHARE/7a.xlsx" \
        >"$work/files.out" 2>"$work/files.err" || fail "--pdf and --xlsx into the share ($round): $(cat "$work/files.err")"
    # grep reads all of it: with -q, pdftotext could be cut off by SIGPIPE, which pipefail counts.
    pdftotext "$SHARES_TMP/export/7a.pdf" - | grep -c 'Петрова' >/dev/null || fail "the PDF on the server ($round) does not hold the class"
    /usr/bin/python3 -c 'import openpyxl, sys; openpyxl.load_workbook(sys.argv[1])' "$SHARES_TMP/export/7a.xlsx" ||
        fail "the workbook on the server ($round) does not open"
done
[ -z "$(find "$SHARES_TMP/export" -name '*.part')" ] || fail "temporary files left on the share: $(ls -a "$SHARES_TMP/export")"
log "--pdf and --xlsx into the share, twice: whole files, nothing left beside them"
log PASS
