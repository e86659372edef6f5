#!/usr/bin/env bash
# What dpkg has on the machine, to show that a test run leaves it as it was:
#
#   tools/installed-packages.sh list > FILE
#       every package dpkg knows, one "NAME:ARCH VERSION STATE" a line (STATE as
#       dpkg -l abbreviates it: ii installed, rc removed with its configuration
#       left, ...)
#   tools/installed-packages.sh compare BEFORE AFTER WHAT
#       AFTER (a file, or "-" for the machine now) against BEFORE: WHAT changed
#       no package that was there, it only added some. Fails, naming them, on
#       packages removed, purged, changed in state or in version.
#   tools/installed-packages.sh compare-setup BEFORE AFTER
#       the same for the set-up, which installs packages with apt-get: it
#       installs again a package that was removed with its configuration left,
#       and apt may have to upgrade a package that a new one needs at a newer
#       version; such changes to the state "installed" are listed, but do not
#       fail.
set -euo pipefail
export LC_ALL=C

list() {
    dpkg-query -W -f='${binary:Package} ${Version} ${db:Status-Abbrev}\n' | sed 's/ *$//' | sort -u
}

usage() {
    echo "usage: $0 list | compare BEFORE AFTER WHAT | compare-setup BEFORE AFTER" >&2
    exit 2
}

# changes BEFORE AFTER: lines "NAME BEFORE-VERSION BEFORE-STATE -> AFTER-VERSION
# AFTER-STATE" for the packages of BEFORE that are not the same in AFTER
# ("-> (gone)" when dpkg no longer knows them), and the number of packages added.
changes() {
    awk '
        NR == FNR { before[$1] = $2 " " $3; next }
        { after[$1] = $2 " " $3; if (!($1 in before)) added++ }
        END {
            for (p in before) {
                if (!(p in after)) print p " " before[p] " -> (gone)"
                else if (after[p] != before[p]) print p " " before[p] " -> " after[p]
            }
            print "added " added + 0
        }' "$1" "$2"
}

[ $# -ge 1 ] || usage
case $1 in
list)
    [ $# -eq 1 ] || usage
    list ;;
compare | compare-setup)
    if [ "$1" = compare ]; then [ $# -eq 4 ] || usage; what=$4; else [ $# -eq 3 ] || usage; what="the set-up"; fi
    before=$2 after=$3
    [ -r "$before" ] || { echo "$0: cannot read $before" >&2; exit 2; }
    now=
    if [ "$after" = - ]; then
        now=$(mktemp "${TMPDIR:-/tmp}/arithquiz-packages.XXXXXX")
        trap 'rm -f "$now"' EXIT
        list >"$now"
        after=$now
    fi
    report=$(changes "$before" "$after")
    added=$(sed -n 's/^added //p' <<<"$report")
    changed=$(grep -v '^added ' <<<"$report" | sort || true)
    excused=
    if [ "$1" = compare-setup ] && [ -n "$changed" ]; then
        # Installed now, in another version or from another state.
        excused=$(awk '$6 == "ii"' <<<"$changed")
        [ -z "$excused" ] || echo "packages: the set-up installed or upgraded, for what it needs:" \
            "$(awk '{ printf "%s%s %s %s -> %s", (NR > 1 ? ", " : ""), $1, $2, $3, $5 }' <<<"$excused")"
        changed=$(awk '$6 != "ii"' <<<"$changed")
    fi
    if [ -n "$changed" ]; then
        echo "FAIL: $what changed packages that were on the machine before (name version state -> now):" >&2
        sed 's/^/  /' <<<"$changed" >&2
        exit 1
    fi
    if [ -n "$excused" ]; then
        echo "packages: $what upgraded or installed again $(wc -l <<<"$excused") that were there" \
            "($(awk '{ printf "%s%s", (NR > 1 ? ", " : ""), $1 }' <<<"$excused")), changed no other," \
            "and added ${added:-0}"
    else
        echo "packages: $what left every package that was there as it was, and added ${added:-0}"
    fi
    ;;
*) usage ;;
esac
