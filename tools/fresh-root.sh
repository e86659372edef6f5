#!/usr/bin/env bash
# The README's two commands on a bare Debian 12: a minbase root made with
# debootstrap, with only git and make installed and no locale, gets a clone of
# this tree's HEAD (committed work only); inside it, with an empty environment
# (PATH alone), `make run` installs, builds and starts the quiz, which must get
# as far as saying that no display could be opened; then `make setup-test
# build` installs the test tools and builds every target of the test build
# (the suite itself is not run). Each step's time and what the set-up
# installed (packages and disk space, as apt counted them) are printed.
#
#   tools/fresh-root.sh [CACHE]       CACHE: a folder of its own, build/fresh-root by default
#
# The root comes from the Debian mirror this machine's apt uses, read from its
# sources (/etc/apt/sources.list, sources.list.d/*.list and *.sources); apt's
# proxy and its checks of the archive's dates, if this machine sets them, are
# passed on, so the root gets its packages where the machine gets its own.
# The debootstrapped root is kept in CACHE/pristine and copied afresh for each
# run (it is made again when the mirror or the base changes, or after a week);
# the copy is removed at the end. Needs root (debootstrap and chroot), or sudo
# without a password; fails, saying why, when it has neither or the mirror
# does not answer. Everything runs in a mount and PID namespace of its own:
# the root's proc, sys and dev mounts and every process started inside go away
# with it, however the run ends.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "$0")/.." && pwd)
suite=bookworm
base_packages=git,make
jobs=${JOBS:-$(nproc)} # make test passes its JOBS; the build in the root uses as many
# Bounds of the steps (seconds): debootstrap, `make run`, the test build.
debootstrap_limit=${FRESH_ROOT_DEBOOTSTRAP_LIMIT:-600}
run_limit=${FRESH_ROOT_RUN_LIMIT:-1200}
test_limit=${FRESH_ROOT_TEST_LIMIT:-1800}

fail() {
    echo "fresh-root: $*" >&2
    exit 1
}

if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
        exec sudo -n env JOBS="$jobs" "$0" "$@"
    fi
    fail "debootstrap and chroot need root: run this as root, or with sudo that asks no password"
fi
for tool in debootstrap unshare chroot git; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup.sh test installs what this needs)"
done

cache=${1:-$here/build/fresh-root}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
root=$cache/root
logs=$cache/logs

# The Debian sources of this machine's apt, one "URI SUITE COMPONENT..." a line,
# from the one-line lists and the deb822 stanzas alike ("deb" entries only;
# options in brackets and disabled stanzas left out).
apt_sources() {
    local list parts
    eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
    parts=${parts%/}
    cat "$list" "$parts"/*.list 2>/dev/null |
        sed 's/#.*//; s/\[[^]]*\]//' | awk '$1 == "deb" { $1 = ""; sub(/^ /, ""); print }'
    for file in "$parts"/*.sources; do
        [ -e "$file" ] || continue
        awk '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && tolower(enabled) != "no")
                    for (u = 1; u <= nu; u++)
                        for (s = 1; s <= ns; s++)
                            print uris[u], suites[s], components
                types = ""; enabled = ""; components = ""; nu = 0; ns = 0; field = ""
            }
            /^#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]/ { value = $0 }
            /^[^ \t]/ { field = tolower($0); sub(/:.*/, "", field); value = $0; sub(/^[^:]*:/, "", value) }
            {
                gsub(/^[ \t]+|[ \t]+$/, "", value)
                if (field == "types") types = types " " value
                else if (field == "enabled") enabled = value
                else if (field == "components") components = components (components == "" ? "" : " ") value
                else if (field == "uris") { n = split(value, words, /[ \t]+/); for (i = 1; i <= n; i++) uris[++nu] = words[i] }
                else if (field == "suites") { n = split(value, words, /[ \t]+/); for (i = 1; i <= n; i++) suites[++ns] = words[i] }
            }
            END { flush() }
        ' "$file"
    done
}

# Debian 12's entries: the release itself, its updates and its security archive.
sources=$(apt_sources | awk -v suite="$suite" '$2 == suite || index($2, suite "-") == 1' | sort -u)
mirror=$(awk -v suite="$suite" '$2 == suite { print $1; exit }' <<<"$sources")
[ -n "$mirror" ] || fail "this machine's apt has no source for Debian 12 ($suite) in /etc/apt/sources.list or /etc/apt/sources.list.d: no mirror to make the root from"

# What of apt's configuration the root takes over: how this machine reaches its
# mirror (proxies) and whether it checks the archive's dates (a mirror that
# serves a fixed snapshot of the archive has its Valid-Until in the past).
acquire_conf=$(apt-config dump |
    grep -E '^Acquire::(https?|ftp)::Proxy(::[^ ]*)? |^Acquire::Check-(Valid-Until|Date) ' || true)
# debootstrap's downloads (wget) take the same proxies.
for scheme in http https; do
    proxy=$(sed -n "s/^Acquire::$scheme::Proxy \"\(.*\)\";\$/\1/p" <<<"$acquire_conf")
    if [ -n "$proxy" ] && [ "$proxy" != DIRECT ]; then
        export "${scheme}_proxy=$proxy"
    fi
done

# The mirror answers: apt itself, with this machine's configuration, fetches
# the suite's Release file.
probe=$(mktemp -d "${TMPDIR:-/tmp}/fresh-root-mirror.XXXXXX")
if ! timeout 120 /usr/lib/apt/apt-helper -o APT::Sandbox::User=root \
    download-file "$mirror/dists/$suite/InRelease" "$probe/InRelease" >"$probe/log" 2>&1; then
    grep '^E:' "$probe/log" >&2 || tail -n 5 "$probe/log" >&2
    rm -rf "$probe"
    fail "the mirror $mirror (from this machine's apt sources) does not answer for $suite"
fi
rm -rf "$probe"

echo "fresh-root: Debian 12 from $mirror; the build inside uses -j $jobs"

started=$(date +%s)
step_start=0
step() {
    step_start=$(date +%s)
    echo "fresh-root: $*"
}
took() {
    echo "fresh-root:   took $(($(date +%s) - step_start)) s"
}

# The copy of the root is removed whatever happens; the namespace has taken
# its mounts with it, but one left behind (it never should be) is unmounted
# before anything is deleted, and the removal stays on the build's file
# system, never following a mount.
inside_pid=
processes_in_root() {
    local proc
    for proc in /proc/[0-9]*; do
        case $(readlink "$proc/root" 2>/dev/null) in
        "$root" | "$root"/*) printf '%s ' "${proc#/proc/}" ;;
        esac
    done
}
cleanup() {
    local status=$?
    trap - EXIT INT TERM
    # unshare ignores SIGTERM while it waits; killed, it takes the namespace's
    # first process with it, and the kernel every other one there.
    if [ -n "$inside_pid" ] && kill -0 "$inside_pid" 2>/dev/null; then
        kill -KILL "$inside_pid" 2>/dev/null || true
        wait "$inside_pid" 2>/dev/null || true
    fi
    local waited=0
    while [ -n "$(processes_in_root)" ] && [ "$waited" -lt 100 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if [ -n "$(processes_in_root)" ]; then
        echo "fresh-root: processes still running in $root: $(processes_in_root)" >&2
        exit 1
    fi
    for dir in "$root" "$cache/pristine.new"; do
        awk -v dir="$dir" 'index($2, dir "/") == 1 { print $2 }' /proc/mounts | sort -r |
            while read -r mount; do umount -l "$mount" || true; done
        if awk -v dir="$dir" 'index($2, dir "/") == 1 { found = 1 } END { exit !found }' /proc/mounts; then
            echo "fresh-root: $dir still has mounts; left in place" >&2
            status=1
        else
            rm -rf --one-file-system "$dir"
        fi
    done
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The pristine root: debootstrap's minbase with git and make. Made again when
# what it was made from changes, or when it is a week old.
rm -rf "$logs"
mkdir -p "$logs"
key="$suite $mirror $base_packages $(dpkg-query -W -f='${Version}' debootstrap)"
if [ ! -f "$cache/pristine.key" ] || [ "$(cat "$cache/pristine.key")" != "$key" ] ||
    [ -n "$(find "$cache/pristine.key" -mtime +6)" ] || [ ! -d "$cache/pristine" ]; then
    step "debootstrap --variant=minbase --include=$base_packages $suite"
    rm -rf --one-file-system "$cache/pristine" "$cache/pristine.key" "$cache/pristine.new"
    timeout "$debootstrap_limit" debootstrap --variant=minbase --include="$base_packages" \
        "$suite" "$cache/pristine.new" "$mirror" >"$logs/debootstrap.log" 2>&1 || {
        tail -n 30 "$logs/debootstrap.log" >&2
        fail "debootstrap from $mirror failed (the mirror unreachable, or no room in $cache?); its log: $logs/debootstrap.log"
    }
    mv "$cache/pristine.new" "$cache/pristine"
    echo "$key" >"$cache/pristine.key"
    took
else
    echo "fresh-root: the pristine root in $cache/pristine is from $(date -r "$cache/pristine.key" '+%F %R')"
fi

step "copying the pristine root and a clone of HEAD ($(git -C "$here" rev-parse --short HEAD)) into it"
rm -rf --one-file-system "$root"
cp -a "$cache/pristine" "$root"
# The root's apt reads every Debian 12 source this machine has (the release,
# its updates and security archive), as a Debian 12 installed from that mirror
# would, and takes over how this machine reaches them.
awk '{ print "deb " $0 }' <<<"$sources" >"$root/etc/apt/sources.list"
[ -z "$acquire_conf" ] || printf '%s\n' "$acquire_conf" >"$root/etc/apt/apt.conf.d/00this-machine"
# Packages' services (Samba, sshd) are not started in the root: they would
# listen on this machine's own ports. This is what every chroot build does.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
git clone --quiet --no-hardlinks --no-checkout "$here" "$root/root/arithquiz"
git -C "$root/root/arithquiz" checkout --quiet --detach "$(git -C "$here" rev-parse HEAD)"
# The root really is bare: no locale, nothing of Qt, CMake or a compiler.
for absent in cmake g++ qmake6 pkg-config; do
    [ ! -e "$root/usr/bin/$absent" ] || fail "the pristine root already has /usr/bin/$absent"
done
[ ! -e "$root/usr/lib/locale/locale-archive" ] || fail "the pristine root already has compiled locales"
took

# The commands inside, run with an empty environment but for PATH.
cat >"$root/root/fresh-root-steps.sh" <<'STEPS'
set -u
cd /root/arithquiz
step=$1 jobs=$2
case $step in
run) exec make run JOBS="$jobs" ;;
test) exec make setup-test build JOBS="$jobs" ;;
esac
STEPS

# inside STEP LIMIT: the step in the root, in the namespace, its output in
# $logs/STEP.out and STEP.err; its status is the step's.
inside() {
    local step=$1 limit=$2 status=0
    # shellcheck disable=SC2016 # the root's paths expand inside, as arguments
    unshare --mount --pid --fork --kill-child --propagation private bash -c '
        set -e
        root=$1
        mount -t proc proc "$root/proc"
        mount -t sysfs sysfs "$root/sys"
        mount --rbind /dev "$root/dev"
        exec timeout --kill-after=10 "$4" chroot "$root" /usr/bin/env -i \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            bash /root/fresh-root-steps.sh "$2" "$3"
    ' inside "$root" "$step" "$jobs" "$limit" >"$logs/$step.out" 2>"$logs/$step.err" </dev/null &
    inside_pid=$!
    wait "$inside_pid" || status=$?
    inside_pid=
    return "$status"
}

# What the set-up said it installed, from a step's output; and what else the
# step left on the disk: apt's downloaded packages (kept until apt-get clean)
# and the build folder.
installed_line() {
    grep '^setup: installed ' "$logs/$1.out" | tail -n 1 | sed 's/^setup: //'
}
left_on_disk() {
    echo "apt keeps $(du -sm "$root/var/cache/apt/archives" | cut -f1) MB of downloaded packages, build/ has $(du -sm "$root/root/arithquiz/build" | cut -f1) MB"
}

step "make run (no display: the quiz must start and say that none could be opened)"
status=0
inside run "$run_limit" || status=$?
took
display_line='arithquiz: no display could be opened (DISPLAY is not set); the quiz needs one.'
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    tail -n 30 "$logs/run.out" "$logs/run.err" >&2
    fail "make run took longer than $run_limit s"
fi
if ! grep -qxF "$display_line" "$logs/run.err" || [ ! -x "$root/root/arithquiz/build/arithquiz" ]; then
    tail -n 40 "$logs/run.out" "$logs/run.err" >&2
    fail "make run on a bare Debian 12 did not build and start the quiz (exit status $status; logs: $logs/run.out, run.err)"
fi
echo "fresh-root:   make run: $(installed_line run); $(left_on_disk)"

step "make setup-test build (the test tools and every target of the test build)"
status=0
inside test "$test_limit" || status=$?
took
if [ "$status" -ne 0 ]; then
    tail -n 40 "$logs/test.out" "$logs/test.err" >&2
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        fail "the test build took longer than $test_limit s"
    fi
    fail "the test build on a bare Debian 12 failed (exit status $status; logs: $logs/test.out, test.err)"
fi
echo "fresh-root:   make test's set-up: $(installed_line test); $(left_on_disk)"
echo "fresh-root: passed in $(($(date +%s) - started)) s: on a bare Debian 12, make run builds and starts the quiz and every test target builds"
