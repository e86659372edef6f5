#!/usr/bin/env bash
# What tools/setup.sh counts as missing, against a stand-in for dpkg-query
# that answers as dpkg does for packages in every state: only a package in the
# state "installed" is present. Removed but not purged ("config-files"), known
# but never installed ("not-installed"), broken half-way ("half-configured")
# and unknown packages are all installed again; each task asks only for its
# own packages.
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

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) of the set-up's package states failed" >&2
    exit 1
fi
echo "setup.sh: every package state counted as it should"
