#!/usr/bin/env bash
# Every library the build links, every pkg-config module it asks for and every
# CMake package it finds comes from a package that tools/setup.sh installs:
# one of its lists, or a package that they depend on (as installed here). A
# machine that happens to have a development package already (zlib's, say)
# builds whatever the set-up forgets; this check does not let it.
#
# What is checked is read off the configured build, not written down here:
#   - the link line of every target (CMake's link.txt): the programs the
#     Debian package installs (its cmake_install.cmake) against what
#     `setup.sh run` installs, all the others against `setup.sh test`;
#   - the pkg-config modules of pkg_check_modules (CMakeCache.txt), with the
#     modules they require: the REQUIRED ones against `setup.sh run`;
#   - the folders of the CMake packages found (the *_DIR entries) against
#     `setup.sh test`.
# Each file is mapped to its package with dpkg -S.
#
#   tests/setup_links.sh BUILD [SETUP]     SETUP: the set-up to check, tools/setup.sh by default
set -uo pipefail
export LC_ALL=C
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: $0 BUILD [SETUP]}" && pwd)
setup=${2:-$source_dir/tools/setup.sh}
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$build/CMakeFiles/TargetDirectories.txt" ]; then
    echo "FAIL: $build is not a configured build (no CMakeCache.txt or TargetDirectories.txt)" >&2
    exit 1
fi

# The packages a task installs: its list and everything those depend on, as
# installed on this machine (one alternative of a dependency is enough).
closure() {
    local packages
    packages=$(bash "$setup" --list "$1") || { echo "FAIL: $setup --list $1 failed" >&2; exit 1; }
    # shellcheck disable=SC2086
    apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
        --no-breaks --no-replaces --no-enhances $packages | grep -v '^ ' | sort -u
}
run_closure=$(closure run)
test_closure=$(closure test)

# The file's package (without its architecture), or nothing. Merged /usr:
# a file may be known to dpkg under /lib rather than /usr/lib, or only by the
# name its symbolic links end at.
package_of() {
    local path=$1 candidate
    for candidate in "$path" "${path#/usr}" "/usr$path" "$(readlink -f "$path")"; do
        [ -n "$candidate" ] || continue
        dpkg-query -S "$candidate" 2>/dev/null | head -n 1 | sed 's/:.*//; s/:[a-z0-9_]*$//' |
            cut -d, -f1 | grep . && return 0
    done
    return 1
}

# use TASK FILE WHAT: FILE, used by WHAT, must come from a package in TASK's
# closure; each file is looked up once, after all uses are gathered.
declare -A users=()
use() {
    local key="$1 $2"
    [[ " ${users[$key]:-} " == *" $3 "* ]] || users[$key]="${users[$key]:+${users[$key]} }$3"
}
# The programs the package installs, by their path in the build.
installed_programs=$(sed 's|/CMakeFiles/.*||' "$build/CMakeFiles/TargetDirectories.txt" | sort -u |
    while read -r dir; do [ ! -f "$dir/cmake_install.cmake" ] || grep -h 'TYPE EXECUTABLE' "$dir/cmake_install.cmake"; done |
    grep -o 'FILES "[^"]*"' | sed 's/^FILES "//; s/"$//' | tr ' ' '\n' | sort -u)
[ -n "$installed_programs" ] || fail "no program of the Debian package found in $build's install rules"

# The link lines.
links=0
while read -r dir; do
    [ -f "$dir/link.txt" ] || continue
    links=$((links + 1))
    work=$(dirname "$(dirname "$dir")") # link.txt runs in the target's folder
    target=$(basename "$dir" .dir)
    compiler=
    output=
    libraries=()
    # shellcheck disable=SC2013
    for word in $(cat "$dir/link.txt"); do
        if [ -z "$compiler" ]; then
            compiler=$word
            continue
        fi
        if [ "$output" = next ]; then
            output=$(realpath -ms "$work/$word")
            continue
        fi
        case $word in
        -o) output=next ;;
        -l*)
            name=${word#-l}
            file=$("$compiler" -print-file-name="lib$name.so")
            [ "${file#/}" != "$file" ] || file=$("$compiler" -print-file-name="lib$name.a")
            if [ "${file#/}" = "$file" ]; then
                fail "$target links $word, which no file here provides"
            else
                libraries+=("$(realpath -ms "$file")")
            fi ;;
        /*)
            case $word in
            "$build"/* | "$source_dir"/*) ;;
            *.so | *.so.* | *.a) libraries+=("$word") ;;
            esac ;;
        esac
    done
    task="test"
    grep -qxF "$output" <<<"$installed_programs" && task=run
    for library in "${libraries[@]}"; do
        use "$task" "$library" "$target"
    done
done <"$build/CMakeFiles/TargetDirectories.txt"
[ "$links" -gt 0 ] || fail "no link line (link.txt) in $build: not a build of CMake's Makefile generator?"

# The pkg-config modules, and the ones they require.
modules_checked=0
while IFS= read -r line; do
    prefix=${line#__pkg_config_arguments_}
    prefix=${prefix%%:*}
    arguments=${line#*=}
    task="test"
    [[ ";$arguments;" == *";REQUIRED;"* ]] && task=run
    IFS=';' read -r -a words <<<"$arguments"
    queue=()
    for word in "${words[@]}"; do
        case $word in
        REQUIRED | QUIET | IMPORTED_TARGET | GLOBAL | NO_CMAKE_PATH | NO_CMAKE_ENVIRONMENT_PATH | "") ;;
        *) queue+=("${word%%[<>=]*}") ;;
        esac
    done
    # Only the modules the build requires: an optional one (Qt looks for some)
    # is found or not as the machine has it, and what of it is linked shows on
    # the link lines.
    [ "$task" = run ] || continue
    seen=" "
    while [ ${#queue[@]} -gt 0 ]; do
        module=${queue[0]}
        queue=("${queue[@]:1}")
        [[ "$seen" != *" $module "* ]] || continue
        seen+="$module "
        modules_checked=$((modules_checked + 1))
        if ! pc=$(pkg-config --path "$module" 2>/dev/null); then
            fail "pkg-config module $module ($prefix) is not found here"
            continue
        fi
        use "$task" "$pc" "pkg-config:$module"
        while read -r required _; do
            [ -n "$required" ] && queue+=("$required")
        done < <(pkg-config --print-requires --print-requires-private "$module" 2>/dev/null)
    done
done < <(grep '^__pkg_config_arguments_' "$build/CMakeCache.txt")

# The CMake packages found.
while IFS='=' read -r entry folder; do
    [ -d "$folder" ] || continue
    case $folder in "$build"/* | "$source_dir"/*) continue ;; esac
    use test "$folder" "find_package:${entry%%_DIR:*}"
done < <(grep -E '^[A-Za-z0-9_]+_DIR:PATH=/' "$build/CMakeCache.txt")

for key in "${!users[@]}"; do
    task=${key%% *}
    file=${key#* }
    what=${users[$key]}
    package=$(package_of "$file") || {
        fail "$file (used by $what) comes from no Debian package installed here"
        continue
    }
    if [ "$task" = run ]; then closure_of=$run_closure; else closure_of=$test_closure; fi
    grep -qxF "$package" <<<"$closure_of" ||
        fail "$file (used by $what) comes from $package, which tools/setup.sh $task does not install: neither listed nor a dependency of a package listed"
done

echo "setup_links: ${#users[@]} files checked ($links link lines, $modules_checked pkg-config modules); $failures failures"
[ "$failures" -eq 0 ]
