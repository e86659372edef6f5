#!/usr/bin/env bash
# The tree that `cmake --install` lays out, checked in a scratch prefix:
#  - exactly the program, the two desktop entries (the quiz, the teacher's window), the metainfo and the icons, named
#    after the application's id, the manual page, the copyright file and the
#    changelog, and nothing else;
#  - the icons of the sizes their folders say, the scalable one an SVG;
#  - the desktop entry and the metainfo valid by desktop-file-validate and
#    appstreamcli (the metainfo also with the tree around it), in Russian, and
#    pointing at what is installed: the program, the icon, the desktop entry.
#
#   packaging/check-install.sh BUILD_DIR APP_ID
set -uo pipefail
export LC_ALL=C.UTF-8

build=${1:?usage: $0 BUILD_DIR APP_ID}
id=${2:?usage: $0 BUILD_DIR APP_ID}
for tool in cmake desktop-file-validate appstreamcli identify; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (tools/setup.sh installs it)" >&2; exit 2; }
done

stage=$(mktemp -d "${TMPDIR:-/tmp}/arithquiz-install.XXXXXX")
trap 'rm -rf "$stage"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$stage/usr" >"$stage/install.log" 2>&1 ||
    { cat "$stage/install.log" >&2; echo "FAIL: cmake --install failed" >&2; exit 1; }

share=$stage/usr/share
desktop=$share/applications/$id.desktop
metainfo=$share/metainfo/$id.metainfo.xml

# ---- the files
teacher=$share/applications/$id.Teacher.desktop
want=$(printf '%s\n' bin/arithquiz bin/arithquiz-teacher "share/applications/$id.desktop" "share/applications/$id.Teacher.desktop" \
    "share/metainfo/$id.metainfo.xml" \
    "share/icons/hicolor/16x16/apps/$id.png" "share/icons/hicolor/24x24/apps/$id.png" \
    "share/icons/hicolor/32x32/apps/$id.png" "share/icons/hicolor/48x48/apps/$id.png" \
    "share/icons/hicolor/scalable/apps/$id.svg" \
    share/man/man1/arithquiz.1.gz share/man/ru/man1/arithquiz.1.gz \
    share/man/man1/arithquiz-teacher.1.gz share/man/ru/man1/arithquiz-teacher.1.gz \
    share/doc/arithquiz/copyright share/doc/arithquiz/changelog.gz \
    $(cd "$build/guide" && find . -type f | sed 's|^\./|share/doc/arithquiz/guide/|') | LC_ALL=C sort)
got=$(cd "$stage/usr" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$got" = "$want" ] || fail "installed files differ from the expected ones:
$(diff <(echo "$want") <(echo "$got"))"
[ -x "$stage/usr/bin/arithquiz" ] || fail "bin/arithquiz is not executable"

# ---- the icons
for size in 16 24 32 48; do
    icon=$share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -f "$icon" ] || continue
    dims=$(identify -format '%m %wx%h' "$icon" 2>/dev/null)
    [ "$dims" = "PNG ${size}x${size}" ] || fail "$icon is [$dims], want [PNG ${size}x${size}]"
done
svg=$share/icons/hicolor/scalable/apps/$id.svg
[ -f "$svg" ] && ! grep -q '<svg' "$svg" && fail "$svg is not an SVG picture"

# ---- the desktop entries: the quiz, and the teacher's window
# check_entry FILE NAME EXEC-ARGUMENTS WINDOW-CLASS
check_entry() {
    local desktop=$1 name=$2 arguments=$3 class=$4
    [ -f "$desktop" ] || return 0
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
    field() { sed -n "s/^$1=//p" "$desktop"; }
    [ "$(field Type)" = Application ] || fail "$desktop: Type is [$(field Type)]"
    [ "$(field Name)" = "$name" ] || fail "$desktop: Name is [$(field Name)], want [$name]"
    [ "$(field Icon)" = "$id" ] || fail "$desktop: Icon is [$(field Icon)], want [$id]"
    [ "$(field Categories)" = "Education;Math;" ] || fail "$desktop: Categories are [$(field Categories)]"
    local program rest
    read -r program rest <<<"$(field Exec)"
    [ -x "$stage/usr/bin/$program" ] || fail "$desktop: Exec [$(field Exec)] is not the installed program"
    [ "$rest" = "$arguments" ] || fail "$desktop: Exec arguments are [$rest], want [$arguments]"
    # The window class the program sets is its application name (test-package.sh
    # compares it with the running program's).
    [ "$(field StartupWMClass)" = "$class" ] ||
        fail "$desktop: StartupWMClass is [$(field StartupWMClass)], want [$class]"
    field Comment | grep -qP '\p{Cyrillic}' || fail "$desktop: Comment [$(field Comment)] is not in Russian"
}
check_entry "$desktop" "Тест" "" ArithmeticQuiz
check_entry "$teacher" "Результаты теста" "" ArithmeticQuizTeacher

# ---- the metainfo
if [ -f "$metainfo" ]; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate rejects $metainfo"
    appstreamcli validate-tree --no-net "$stage" || fail "appstreamcli validate-tree rejects the installed tree"
    tag() { sed -n "s|.*<$1[^>]*>\(.*\)</$1>.*|\1|p" "$metainfo" | head -n 1; }
    [ "$(tag id)" = "$id" ] || fail "metainfo id is [$(tag id)]"
    [ "$(tag launchable)" = "$id.desktop" ] || fail "metainfo launchable is [$(tag launchable)]"
    tag summary | grep -qP '\p{Cyrillic}' || fail "summary [$(tag summary)] is not in Russian"
    [ "$(tag metadata_license)" = CC0-1.0 ] || fail "metadata_license is [$(tag metadata_license)], want [CC0-1.0]"
    [ "$(tag project_license)" = GPL-3.0-or-later ] ||
        fail "project_license is [$(tag project_license)], want [GPL-3.0-or-later]"
    sed -n '/<description>/,/<\/description>/p' "$metainfo" | grep -qP '\p{Cyrillic}' ||
        fail "the description is not in Russian"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of the installed tree failed" >&2
    exit 1
fi
echo "installed tree of $id: all checks passed"
