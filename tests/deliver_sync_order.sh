#!/usr/bin/env bash
# The order of the delivery's calls on the disk, as strace sees them: the
# record's bytes synced (fsync of the temporary file) before its name moves
# into the results folder, the folder synced after that rename, and only then
# the outbox's copy unlinked. A power cut at any moment leaves the record in
# the outbox or whole in the folder, never in neither.
#   deliver_sync_order.sh ARITHQUIZ
set -u
set -o pipefail
program=${1:?usage: $0 ARITHQUIZ}
command -v strace >/dev/null || { echo "strace is missing (tools/setup.sh installs it)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/arithquiz-sync.XXXXXX")
# Kept after a failure, for its traces.
trap '[ -n "$work" ] && rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; work=; exit 1; }

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CONFIG_DIRS=$work/xdg
mkdir -p "$HOME" "$work/outbox"
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --init-results "$work/results" >/dev/null 2>&1 ||
    fail "--init-results failed"
name=20261219T090000Z-lab-01-00000000000000a1.json
printf '{"format": "arithquiz-result"}\n' >"$work/outbox/$name"

# One file a process (-ff): a call is then never split into "unfinished" and
# "resumed" halves by another process's calls.
# LeakSanitizer cannot run under ptrace: a sanitized build is traced without it.
env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -ff -ttt -qq -o "$work/trace" \
    -e trace=openat,fsync,fdatasync,renameat,renameat2,linkat,unlinkat \
    "$program" --deliver --results "$work/results" --outbox "$work/outbox" >"$work/out" 2>&1 ||
    fail "the delivery under strace failed: $(cat "$work/out")"
[ -f "$work/results/$name" ] || fail "the record did not arrive: $(cat "$work/out")"
[ ! -e "$work/outbox/$name" ] || fail "the outbox's copy is still there"

python3 - "$work" "$name" <<'PY' || fail "the calls came in the wrong order (traces in $work)"
import glob, re, sys
work, name = sys.argv[1], sys.argv[2]
events = []  # (time, pid, text)
for path in glob.glob(work + "/trace.*"):
    pid = path.rsplit(".", 1)[1]
    for l in open(path):
        if re.match(r"\d+\.\d+ ", l):
            t, text = l.split(" ", 1)
            events.append((float(t), pid, text.strip()))
events.sort()
def first(pred, after=-1.0, what=""):
    for t, pid, text in events:
        if t > after and pred(pid, text):
            return t, pid, text
    sys.exit(f"no {what} after {after}")
# The temporary file and its descriptor.
t_open, pid, text = first(lambda p, x: x.startswith("openat(") and f'".{name}.' in x and "O_CREAT" in x,
                          what="temporary file created")
fd = re.search(r"= (\d+)$", text).group(1)
t_sync, _, _ = first(lambda p, x: p == pid and re.match(rf"f(data)?sync\({fd}\)\s+= 0", x), t_open,
                     "fsync of the temporary file")
t_move, _, _ = first(lambda p, x: p == pid and (x.startswith("renameat2(") or x.startswith("linkat(") or x.startswith("renameat("))
                     and f'"{name}"' in x and "= 0" in x, t_open, "rename into the folder")
if not t_sync < t_move:
    sys.exit("the record was not synced before its rename")
# The folder's descriptor for reading, opened by the same process.
dirs = [re.search(r"= (\d+)$", x).group(1) for t, p, x in events
        if p == pid and x.startswith("openat(") and '"."' in x and "O_DIRECTORY" in x and re.search(r"= \d+$", x)]
if not dirs:
    sys.exit("the folder was never opened for a sync")
t_dsync, _, _ = first(lambda p, x: p == pid and any(re.match(rf"fsync\({d}\)\s+= 0", x) for d in dirs), t_move,
                      "fsync of the folder after the rename")
t_unlink, _, _ = first(lambda p, x: x.startswith("unlinkat(") and f'"{name}"' in x, -1.0, "unlink of the outbox's copy")
if not t_dsync < t_unlink:
    sys.exit("the outbox's copy went before the folder was synced")
print("order: fsync(record) < rename < fsync(folder) < unlink(outbox copy)")
PY
