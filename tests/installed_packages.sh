#!/usr/bin/env bash
# tools/installed-packages.sh compare, on small lists as `list` writes them: a
# run that only adds packages passes; one that removes, purges, downgrades or
# changes the state of a package that was there fails, naming it. For the
# set-up, a package installed again or upgraded (apt-get needing a newer one
# for what it installs) is reported and passes; nothing else is excused.
#
#   tests/installed_packages.sh
set -uo pipefail
export LC_ALL=C.UTF-8
tool=$(cd "$(dirname "$0")/.." && pwd)/tools/installed-packages.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/arithquiz-packages-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

printf '%s\n' "bash 5.2.15-2+b2 ii" "libc6:amd64 2.36-9+deb12u4 ii" "oldtool 1.0 rc" "xclip 0.13-2 ii" >"$work/before"

# check MODE WANT-STATUS WANT-TEXT LINE... : the AFTER list is BEFORE edited by
# the sed expressions LINE..., then compared; the status and a text in the
# output are checked.
check() {
    local mode=$1 want_status=$2 want_text=$3
    shift 3
    local script=() expression
    for expression in "$@"; do script+=(-e "$expression"); done
    if [ ${#script[@]} -gt 0 ]; then
        sed "${script[@]}" "$work/before" >"$work/after"
    else
        cp "$work/before" "$work/after"
    fi
    local out status=0
    if [ "$mode" = setup ]; then
        out=$(bash "$tool" compare-setup "$work/before" "$work/after" 2>&1) || status=$?
    else
        out=$(bash "$tool" compare "$work/before" "$work/after" "the tests" 2>&1) || status=$?
    fi
    if [ "$status" -ne "$want_status" ] || ! grep -qF -- "$want_text" <<<"$out"; then
        echo "FAIL: $mode with [$*]: status $status (want $want_status), output:" >&2
        sed 's/^/    /' <<<"$out" >&2
        failures=$((failures + 1))
    fi
}

check tests 0 "and added 0"
check tests 0 "and added 2" '$a lintian 2.116.3 ii' '$a libfoo1:amd64 1.2 ii'
check tests 1 "xclip 0.13-2 ii -> (gone)" '/^xclip /d'
check tests 1 "xclip 0.13-2 ii -> 0.13-2 rc" 's/^xclip 0.13-2 ii/xclip 0.13-2 rc/'
check tests 1 "oldtool 1.0 rc -> (gone)" '/^oldtool /d'
check tests 1 "libc6:amd64 2.36-9+deb12u4 ii -> 2.36-9+deb12u7 ii" 's/deb12u4/deb12u7/'
check tests 1 "bash 5.2.15-2+b2 ii -> 5.2.15-2+b2 iU" 's/^bash \(.*\) ii/bash \1 iU/'
check setup 0 "installed or upgraded, for what it needs: libc6:amd64 2.36-9+deb12u4 ii -> 2.36-9+deb12u7" \
    's/deb12u4/deb12u7/'
check setup 0 "installed or upgraded, for what it needs: oldtool 1.0 rc -> 1.1" 's/^oldtool 1.0 rc/oldtool 1.1 ii/'
# The closing line says what was upgraded, never that all was left as it was.
check setup 0 "upgraded or installed again 2 that were there (libc6:amd64, oldtool), changed no other, and added 1" \
    's/deb12u4/deb12u7/' 's/^oldtool 1.0 rc/oldtool 1.1 ii/' '$a xvfb 2:21.1.7-3 ii'
check setup 0 "left every package that was there as it was, and added 0"
check setup 0 "and added 1" '$a xvfb 2:21.1.7-3 ii'
check setup 1 "xclip 0.13-2 ii -> (gone)" '/^xclip /d' '$a xvfb 2:21.1.7-3 ii'
check setup 1 "xclip 0.13-2 ii -> 0.13-2 rc" 's/^xclip 0.13-2 ii/xclip 0.13-2 rc/'

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) of the package comparison failed" >&2
    exit 1
fi
echo "installed-packages.sh: every change found"
