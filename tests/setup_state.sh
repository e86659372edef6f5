#!/usr/bin/env bash
# What tools/setup.sh counts as missing, against a stand-in for dpkg-query
# that answers as dpkg does for packages in every state: only a package in the
# state "installed" is present. Removed but not purged ("config-files"), known
# but never installed ("not-installed"), broken half-way ("half-configured")
# and unknown packages are all installed again; each task asks only for its
# own packages. The closing line of an install names the packages that were
# there already and were upgraded, as apt-get reports them.
#
#   tests/setup_state.sh
set -uo pipefail
export LC_ALL=C.UTF-8
root=$(cd "$(dirname "$0")/.." && pwd)
fake=$(mktemp -d "${TMPDIR:-/tmp}/arithquiz-setup-state.XXXXXX")
trap 'rm -rf "$fake"' EXIT
failures=0

# dpkg-query -W -f=FORMAT PACKAGE... : "NAME STATE" for every package it knows
# (FAKE_STATES: "NAME=STATE ..."; any other is installed, unless named in
# FAKE_UNKNOWN), and a complaint with status 1 for the ones it has never seen.
cat >"$fake/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
status=0
for package in "${@:3}"; do
    if [[ " ${FAKE_UNKNOWN:-} " == *" $package "* ]]; then
        echo "dpkg-query: no packages found matching $package" >&2
        status=1
        continue
    fi
    state=installed
    for pair in ${FAKE_STATES:-}; do
        [ "${pair%%=*}" = "$package" ] && state=${pair#*=}
    done
    printf '%s %s\n' "$package" "$state"
done
exit "$status"
FAKE
chmod +x "$fake/dpkg-query"

# expect TASK "WANT..." [ENV=VALUE...] : the packages setup.sh would install.
expect() {
    local task=$1 want=$2
    shift 2
    local got
    got=$(env PATH="$fake:$PATH" "$@" bash "$root/tools/setup.sh" --missing "$task" | tr '\n' ' ' | sed 's/ $//')
    if [ "$got" != "$want" ]; then
        echo "FAIL: setup.sh $task with $* would install [$got], want [$want]" >&2
        failures=$((failures + 1))
    fi
}

expect run ""
expect test ""
expect run "cmake" FAKE_STATES="cmake=config-files"
expect test "xclip lintian" FAKE_STATES="xclip=config-files lintian=not-installed"
expect run "g++" FAKE_STATES="g++=half-configured"
expect run "qt6-base-dev fonts-liberation2" FAKE_UNKNOWN="qt6-base-dev fonts-liberation2"
# The test tools are not a run's business, whatever their state.
expect run "" FAKE_STATES="xvfb=config-files" FAKE_UNKNOWN="lintian"
expect package "dpkg-dev" FAKE_STATES="dpkg-dev=config-files xvfb=config-files"
expect test "libjpeg62-turbo-dev xvfb" FAKE_STATES="xvfb=config-files" FAKE_UNKNOWN="libjpeg62-turbo-dev"

# ---- the closing line of an install, from apt-get's own account (a stand-in
# that prints what apt-get prints; and sudo, for a run that is not root's).
cat >"$fake/apt-get" <<'FAKE'
#!/usr/bin/env bash
[[ " $* " == *" install "* ]] && cat "$FAKE_APT_OUTPUT"
exit 0
FAKE
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$fake/sudo"
chmod +x "$fake/apt-get" "$fake/sudo"

# closing NAME "WANT" : the last line of setup.sh run, apt-get saying $fake/NAME.apt.
closing() {
    local got
    got=$(env PATH="$fake:$PATH" FAKE_STATES="cmake=config-files" FAKE_APT_OUTPUT="$fake/$1.apt" \
        bash "$root/tools/setup.sh" run | tail -n 1)
    if [ "$got" != "$2" ]; then
        echo "FAIL: setup.sh's closing line with $1: [$got], want [$2]" >&2
        failures=$((failures + 1))
    fi
}
cat >"$fake/upgrades.apt" <<'APT'
Reading package lists...
The following NEW packages will be installed:
  cmake cmake-data libarchive13
The following packages will be upgraded:
  libc6 libc-bin
  util-linux
3 upgraded, 3 newly installed, 0 to remove and 12 not upgraded.
After this operation, 40.1 MB of additional disk space will be used.
Setting up libc6:amd64 (2.36-9+deb12u9) ...
Setting up cmake (3.25.1-1) ...
APT
cat >"$fake/new-only.apt" <<'APT'
The following NEW packages will be installed:
  cmake
0 upgraded, 1 newly installed, 0 to remove and 12 not upgraded.
After this operation, 30.0 MB of additional disk space will be used.
APT
closing upgrades "setup: installed 3 packages with their dependencies (40.1 MB); upgraded 3 that were there already: libc6, libc-bin, util-linux"
closing new-only "setup: installed 1 packages with their dependencies (30.0 MB); upgraded none of the packages that were there"

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) of the set-up's package states failed" >&2
    exit 1
fi
echo "setup.sh: every package state counted as it should"
