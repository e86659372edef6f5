# shellcheck shell=bash
# Network shares on this machine for the tests, as a school would mount
# them: a Samba server mounted through smbnetfs, and an sshd mounted with
# sshfs (the kernel here may have no CIFS or NFS client, so both go through
# FUSE). Every server listens on 127.0.0.1 only, on a free port, with its own
# configuration, keys and passwords in a temporary folder, and is stopped by
# its PID (its process group) when the test ends.
#
#   source tests/shares/lib.sh
#   shares_init [--no-trap]        # SHARES_TMP; sets the EXIT trap (shares_cleanup)
#   samba_start EXPORT             # serves the folder EXPORT as the share "results"
#                                  # (again on the same port when SAMBA_PORT is set)
#   smbnetfs_mount [MOUNT [USER PASSWORD]]
#                                  # SAMBA_SHARE: the share's folder on this machine
#   samba_add_user USER PASSWORD   # one more account of the share (an existing
#                                  # system account), for a second smbnetfs
#   shares_pupil_env DIR ARRAY     # env and its arguments for a pupil's machine in DIR
#   sshd_start                     # an sshd for root with a key of the test's own
#   sshfs_mount REMOTE MOUNT [OPT] # REMOTE (a local folder) over sftp at MOUNT
#   share_freeze "$SAMBA_PID"      # SIGSTOP to the server's processes; share_thaw
#   samba_stop / samba_kill / sshd_stop / share_unmount MOUNT
#
# The share's user on Samba is "nobody" (made with pdbedit in the temporary
# passdb), so a folder of mode 1733 owned by root is a drop folder to it: it
# can add files there but not list them. A script that ends otherwise calls
# shares_cleanup itself; one with a trap of its own (--no-trap) calls
# shares_stop_all from it. Where FUSE is not available at all (no "fuse" in
# /proc/filesystems) shares_init ends the test with status 77, which ctest
# reports as skipped (SKIP_RETURN_CODE 77); a kernel with FUSE but without
# /dev/fuse is a broken set-up and fails the test.

SHARES_TMP=
SHARES_MOUNTS=()
SAMBA_PID=
SAMBA_PORT=
SAMBA_SHARE=
SMBNETFS_PID=
SMBNETFS_PIDS=()
SMBNETFS_MOUNT=
SSHD_PID=
SSHD_PORT=
SSHFS_PIDS=()

shares_log() { printf '[shares %s] %s\n' "$(date +%T)" "$*" >&2; }
shares_fail() {
    shares_log "FAIL: $*"
    exit 1
}

# shares_poll SECONDS COMMAND... : COMMAND every 0.05 s until it succeeds.
shares_poll() {
    local deadline=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

shares_init() {
    if ! grep -qw fuse /proc/filesystems; then
        echo "SKIP: this kernel has no FUSE, so no share can be mounted here" >&2
        exit 77
    fi
    [ -c /dev/fuse ] || shares_fail "the kernel has FUSE but /dev/fuse is missing (mknod /dev/fuse c 10 229, or run the container with --device /dev/fuse)"
    local tool
    for tool in smbd pdbedit smbnetfs sshd ssh-keygen sshfs fusermount /usr/bin/python3; do
        command -v "$tool" >/dev/null || shares_fail "$tool is missing (tools/setup.sh test installs it)"
    done
    SHARES_TMP=$(mktemp -d "${TMPDIR:-/tmp}/arithquiz-shares.XXXXXX")
    chmod 755 "$SHARES_TMP"
    [ "${1:-}" = --no-trap ] || trap shares_cleanup EXIT
}

# shares_pupil_env DIR ARRAY : into ARRAY, env and its arguments for a pupil
# on a machine of his own in DIR: a clean environment, his home DIR/home, no
# display; the sanitizers' settings of tools/test-sanitized.sh go through.
shares_pupil_env() {
    local dir=$1 name
    local -n into=$2
    mkdir -p "$dir/home" "$dir/runtime"
    chmod 700 "$dir/runtime"
    into=(env -i PATH="$PATH" HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_DIRS="$dir/xdg"
        XDG_DATA_HOME="$dir/home/.local/share" XDG_CONFIG_HOME="$dir/home/.config" LC_ALL=C.UTF-8)
    for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        [ -z "${!name:-}" ] || into+=("$name=${!name}")
    done
}

# A TCP port nobody listens on now.
shares_free_port() {
    /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

shares_listening() {
    /usr/bin/python3 -c 'import socket,sys; socket.create_connection(("127.0.0.1",int(sys.argv[1])),0.2)' "$1" 2>/dev/null
}

# samba_start EXPORT : smbd serving EXPORT as [results] to the user nobody,
# with the README's settings (records 0640, of the folder's group).
samba_start() {
    local export=$1 dir="$SHARES_TMP/samba"
    mkdir -p "$dir"/{private,lock,state,cache,run,log}
    [ -n "$SAMBA_PORT" ] || SAMBA_PORT=$(shares_free_port)
    # "case sensitive": without it smbd lists the folder to look for a name
    # in other cases before it creates a file, which a drop folder refuses.
    cat >"$dir/smb.conf" <<CONF
[global]
  interfaces = 127.0.0.1
  bind interfaces only = yes
  smb ports = $SAMBA_PORT
  private dir = $dir/private
  lock directory = $dir/lock
  state directory = $dir/state
  cache directory = $dir/cache
  pid directory = $dir/run
  ncalrpc dir = $dir/run/ncalrpc
  log file = $dir/log/log.%m
  passdb backend = tdbsam:$dir/private/passdb.tdb
  server role = standalone server
  disable netbios = yes
  load printers = no
  printcap name = /dev/null
  disable spoolss = yes
  server min protocol = SMB2
  map to guest = never
[results]
  path = $export
  read only = no
  create mask = 0640
  case sensitive = yes
CONF
    [ -e "$dir/private/passdb.tdb" ] || printf 'pupil-secret\npupil-secret\n' | pdbedit -s "$dir/smb.conf" -a -t -u nobody >"$dir/log/pdbedit" 2>&1 ||
        shares_fail "pdbedit could not make the share's user: $(cat "$dir/log/pdbedit")"
    # smbd leads a process group of its own, so its connections' processes
    # are stopped, frozen and thawed with it.
    smbd -s "$dir/smb.conf" -F --debug-stdout -d1 >"$dir/log/smbd" 2>&1 &
    SAMBA_PID=$!
    shares_poll 20 shares_listening "$SAMBA_PORT" || shares_fail "smbd did not listen on 127.0.0.1:$SAMBA_PORT: $(tail -5 "$dir/log/smbd")"
    shares_log "smbd pid $SAMBA_PID on 127.0.0.1:$SAMBA_PORT serving $export"
}

# samba_add_user USER PASSWORD : USER (a system account) may log in to the
# share too, as another pupil would; smbnetfs_mount MOUNT USER PASSWORD
# mounts the share as that account.
samba_add_user() {
    local dir="$SHARES_TMP/samba"
    printf '%s\n%s\n' "$2" "$2" | pdbedit -s "$dir/smb.conf" -a -t -u "$1" >"$dir/log/pdbedit-$1" 2>&1 ||
        shares_fail "pdbedit could not add the share's user $1: $(cat "$dir/log/pdbedit-$1")"
}

samba_stop() {
    [ -n "$SAMBA_PID" ] || return 0
    kill -CONT -- "-$SAMBA_PID" 2>/dev/null
    kill -TERM -- "-$SAMBA_PID" 2>/dev/null
    wait "$SAMBA_PID" 2>/dev/null
    SAMBA_PID=
}

# samba_kill : the server dies at once, its connections with it (a crash, a
# pulled cable); samba_start starts it again on the same port.
samba_kill() {
    kill -KILL -- "-$SAMBA_PID" 2>/dev/null
    wait "$SAMBA_PID" 2>/dev/null
    SAMBA_PID=
}

# The share answers: its folder can be looked at (the marker, when given).
shares_answers() { timeout 5 stat "$1/." >/dev/null 2>&1; }

# smbnetfs_mount [MOUNT] : the Samba share through smbnetfs; SAMBA_SHARE is
# the share's folder under the mount.
smbnetfs_mount() {
    local mount=${1:-$SHARES_TMP/smb} user=${2:-nobody} password=${3:-pupil-secret}
    local home="$SHARES_TMP/smbnetfs${2:+-$2}"
    mkdir -p "$mount" "$home/.smb"
    printf '[global]\n  client min protocol = SMB2\n  workgroup = WORKGROUP\n' >"$home/.smb/smb.conf"
    printf 'auth "%s" "%s"\nsmb_query_browsers "false"\n' "$user" "$password" >"$home/.smb/smbnetfs.conf"
    chmod 600 "$home/.smb/smbnetfs.conf"
    HOME="$home" smbnetfs "$mount" -f -o "config=$home/.smb/smbnetfs.conf,smb_query_browsers=false" \
        >"$home/log" 2>&1 &
    SMBNETFS_PID=$!
    SMBNETFS_PIDS+=("$SMBNETFS_PID")
    SMBNETFS_MOUNT=$mount
    SHARES_MOUNTS+=("$mount")
    SAMBA_SHARE="$mount/127.0.0.1:$SAMBA_PORT/results"
    shares_poll 20 shares_answers "$SAMBA_SHARE" || shares_fail "the share did not answer through smbnetfs: $(tail -5 "$home/log")"
    shares_log "smbnetfs pid $SMBNETFS_PID: $SAMBA_SHARE"
}

# sshd_start : an sshd on a free port of 127.0.0.1, root logging in with the
# test's own key only.
sshd_start() {
    local dir="$SHARES_TMP/sshd"
    mkdir -p "$dir"
    chmod 700 "$dir"
    ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key" >/dev/null
    ssh-keygen -q -t ed25519 -N '' -f "$dir/client_key" >/dev/null
    cp "$dir/client_key.pub" "$dir/authorized_keys"
    SSHD_PORT=$(shares_free_port)
    # sshd's compiled-in privilege separation folder, which the system's own
    # sshd service would otherwise make at boot.
    [ -d /run/sshd ] || mkdir -m 755 /run/sshd || shares_fail "cannot make /run/sshd, which sshd needs"
    cat >"$dir/sshd_config" <<CONF
ListenAddress 127.0.0.1:$SSHD_PORT
HostKey $dir/host_key
PidFile none
AuthorizedKeysFile $dir/authorized_keys
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
Subsystem sftp internal-sftp
CONF
    # A session of its own: the connections' processes are stopped, frozen
    # and thawed with it.
    setsid "$(command -v sshd)" -D -e -f "$dir/sshd_config" >"$dir/log" 2>&1 &
    SSHD_PID=$!
    shares_poll 20 shares_listening "$SSHD_PORT" || shares_fail "sshd did not listen on 127.0.0.1:$SSHD_PORT: $(tail -5 "$dir/log")"
    shares_log "sshd pid $SSHD_PID on 127.0.0.1:$SSHD_PORT"
}

sshd_stop() {
    [ -n "$SSHD_PID" ] || return 0
    share_thaw "$SSHD_PID" 2>/dev/null
    kill -TERM $(shares_tree "$SSHD_PID") 2>/dev/null
    kill -TERM -- "-$SSHD_PID" 2>/dev/null
    wait "$SSHD_PID" 2>/dev/null
    SSHD_PID=
}

# sshfs_mount REMOTE MOUNT [SSHFS-OPTIONS] : the folder REMOTE served by
# sshd_start's server, mounted at MOUNT; its PID last in SSHFS_PIDS.
sshfs_mount() {
    local remote=$1 mount=$2 extra=${3:-} dir="$SHARES_TMP/sshd"
    mkdir -p "$mount"
    sshfs -f "root@127.0.0.1:$remote" "$mount" \
        -o "port=$SSHD_PORT,IdentityFile=$dir/client_key,UserKnownHostsFile=/dev/null,StrictHostKeyChecking=no,BatchMode=yes,LogLevel=ERROR${extra:+,$extra}" \
        >"$SHARES_TMP/sshfs-$(basename "$mount").log" 2>&1 &
    SSHFS_PIDS+=("$!")
    SHARES_MOUNTS+=("$mount")
    shares_poll 20 shares_mounted "$mount" || shares_fail "sshfs did not mount $mount: $(cat "$SHARES_TMP/sshfs-$(basename "$mount").log")"
    shares_log "sshfs pid $! : $remote at $mount"
}

shares_mounted() { grep -q " $(printf '%s' "$1" | sed 's/ /\\040/g') fuse" /proc/self/mounts; }

# share_unmount MOUNT : unmounted at once (lazily, should the share hang);
# the FUSE daemon then ends by itself.
share_unmount() {
    fusermount -u -z "$1" 2>/dev/null
    shares_poll 10 shares_not_mounted "$1" || shares_fail "$1 stays mounted"
}
shares_not_mounted() { ! shares_mounted "$1"; }

# shares_tree PID : PID and all its descendants (sshd's connection processes
# start sessions of their own, so the process group alone misses them).
shares_tree() {
    local child
    echo "$1"
    for child in $(pgrep -P "$1"); do shares_tree "$child"; done
}

# share_freeze PID / share_thaw PID : the server (its process group and every
# process under it) stops answering, and answers again.
share_freeze() {
    kill -STOP -- "-$1"
    kill -STOP $(shares_tree "$1") 2>/dev/null
}
share_thaw() {
    kill -CONT $(shares_tree "$1") 2>/dev/null
    kill -CONT -- "-$1"
}

shares_stop_all() {
    local mount pid
    [ -n "$SAMBA_PID" ] && share_thaw "$SAMBA_PID" 2>/dev/null
    [ -n "$SSHD_PID" ] && share_thaw "$SSHD_PID" 2>/dev/null
    for mount in "${SHARES_MOUNTS[@]}"; do
        shares_mounted "$mount" && fusermount -u -z "$mount" 2>/dev/null
    done
    for pid in "${SMBNETFS_PIDS[@]}" "${SSHFS_PIDS[@]}"; do
        [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null
    done
    samba_stop
    sshd_stop
    for pid in "${SMBNETFS_PIDS[@]}" "${SSHFS_PIDS[@]}"; do
        [ -n "$pid" ] && wait "$pid" 2>/dev/null
    done
    SMBNETFS_PID=
    SMBNETFS_PIDS=()
    SSHFS_PIDS=()
    SHARES_MOUNTS=()
}

shares_cleanup() {
    local status=$?
    shares_stop_all
    if [ -n "$SHARES_TMP" ]; then
        if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
            shares_log "kept for a look: $SHARES_TMP"
        else
            rm -rf "$SHARES_TMP"
        fi
    fi
    exit "$status"
}
