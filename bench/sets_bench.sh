#!/usr/bin/env bash
# Start-up with question sets, paired against a build of an earlier commit:
#
#   bench/sets_bench.sh BASE [ROUNDS]     (ROUNDS: 15)
#
# BASE is the commit to compare with (the program before it could ask a
# teacher's set). Both are built in Release: this tree in build-bench/, BASE
# unpacked by `git archive` into build-bench-base/src and built in
# build-bench-base/build. bench_runner then starts, one after
# the other in a turning order, BASE's startup_probe (the baseline), this
# tree's with the built-in ten, and this tree's with a generated set of 50
# questions, each up to the registration window painted, under a private
# Xvfb with a font cache of the bench's own. Prints the runner's lines: the
# medians and the per-round ratios against BASE (middle half).
set -euo pipefail
base=${1:?usage: $0 BASE [ROUNDS]}
rounds=${2:-15}
cd "$(dirname "$0")/.."
root=$PWD
for tool in Xvfb fc-cache git; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (tools/setup.sh installs it)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/sets-bench.XXXXXX")
xvfb=
cleanup() {
    [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT

build() { # SOURCE BUILD-FOLDER
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DQUIZ_BENCH=ON >"$work/configure.log" 2>&1 ||
        { cat "$work/configure.log" >&2; exit 1; }
    cmake --build "$2" -j "$(nproc)" --target startup_probe bench_runner >"$work/build.log" 2>&1 ||
        { tail -n 50 "$work/build.log" >&2; exit 1; }
}
echo "== building this tree and $base in Release"
build "$root" "$root/build-bench"
rm -rf "$root/build-bench-base/src"
mkdir -p "$root/build-bench-base/src"
git archive "$base" | tar -x -C "$root/build-bench-base/src"
build "$root/build-bench-base/src" "$root/build-bench-base/build"

# Fifty questions, each with a subscript and four options.
set50="$work/set50.gift"
{
    echo '$CATEGORY: Пятьдесят вопросов'
    for i in $(seq 1 50); do
        printf '\n::Вопрос %d::[html]Найдите a<sub>%d</sub> прогрессии с разностью %d и первым членом 1. {\n' "$i" "$i" "$i"
        printf '    =%d\n    ~%d\n    ~%d\n    ~%d\n}\n' $((1 + (i - 1) * i)) $((i * i)) $((i + 1)) $((2 * i))
    done
} >"$set50"

sed -e 's#<cachedir[^<]*</cachedir>##g' -e 's#>conf\.d</include>#>/etc/fonts/conf.d</include>#' \
    -e "s#</fontconfig>#<cachedir>$work/fontconfig</cachedir></fontconfig>#" /etc/fonts/fonts.conf >"$work/fonts.conf"
export FONTCONFIG_FILE="$work/fonts.conf"
fc-cache >/dev/null 2>&1 || { echo "fc-cache could not build the bench's font cache" >&2; exit 1; }
mkdir -m 700 "$work/runtime"
export LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/runtime/bus"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null && break; sleep 0.05; done
grep -q '^[0-9][0-9]*$' "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

"$root/build-bench/bench/bench_runner" "$rounds" base="$root/build-bench-base/build/bench/startup_probe" \
    -- builtin="$root/build-bench/bench/startup_probe" \
    -- set50="$root/build-bench/bench/startup_probe" --questions "$set50"
