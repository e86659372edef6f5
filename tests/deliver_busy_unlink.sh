#!/usr/bin/env bash
# A temporary file the share will not remove at the first try: through a FUSE
# share (smbnetfs) a close reaches the server only after close() returns, and
# until it does a removal fails with EBUSY. strace makes the first removal of
# the record's temporary file fail so, every time; the delivery must still
# leave nothing behind in the results folder.
#   deliver_busy_unlink.sh ARITHQUIZ
#  - the record is already in the folder (delivered before): the delivery's
#    own temporary file goes once its name is found taken;
#  - a temporary file of a delivery cut off stands at the record's own
#    temporary name: it goes, and the record arrives.
set -u
set -o pipefail
program=${1:?usage: $0 ARITHQUIZ}
command -v strace >/dev/null || { echo "strace is missing (tools/setup.sh installs it)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/arithquiz-busy.XXXXXX")
# Kept after a failure, for a look.
trap '[ -n "$work" ] && rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; work=; exit 1; }

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CONFIG_DIRS=$work/xdg
mkdir -p "$HOME"
name=20261219T090000Z-lab-01-00000000000000a1.json
record='{"format": "arithquiz-result"}'
temporary=.$name.000000.part

for case in delivered-before cut-off; do
    rm -rf "$work/results" "$work/outbox"
    mkdir -p "$work/outbox"
    env -u DISPLAY -u WAYLAND_DISPLAY "$program" --init-results "$work/results" >/dev/null 2>&1 ||
        fail "$case: --init-results failed"
    printf '%s\n' "$record" >"$work/outbox/$name"
    case $case in
    delivered-before) printf '%s\n' "$record" >"$work/results/$name" ;;
    cut-off) printf '{"format": "arith' >"$work/results/$temporary" ;;
    esac
    # -P: only calls on the temporary file's name are traced, so only its
    # removal is refused. LeakSanitizer cannot run under ptrace.
    (cd "$work/results" && env -u DISPLAY -u WAYLAND_DISPLAY \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        strace -f -qq -o "$work/trace.$case" -P "$temporary" -e trace=unlinkat -e inject=unlinkat:error=EBUSY:when=1 \
        "$program" --deliver --results "$work/results" --outbox "$work/outbox") >"$work/out" 2>&1 ||
        fail "$case: the delivery failed: $(cat "$work/out")"
    grep -q 'EBUSY.*INJECTED' "$work/trace.$case" || fail "$case: no removal of $temporary was refused: $(cat "$work/trace.$case")"
    [ "$(cat "$work/results/$name")" = "$record" ] || fail "$case: the record in the folder is not whole"
    [ ! -e "$work/outbox/$name" ] || fail "$case: the outbox's copy is still there"
    left=$(find "$work/results" -name '*.part')
    [ -z "$left" ] || fail "$case: a temporary file stays: $left"
    echo "$case: nothing left behind after a refused removal"
done
