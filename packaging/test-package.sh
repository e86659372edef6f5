#!/usr/bin/env bash
# The Debian package, tested without touching the machine's installed programs:
#  1. cpack builds the .deb from BUILD_DIR (into a scratch folder);
#  2. lintian finds nothing in it: no error, no warning;
#  3. its control fields are what a school's machine needs: section education,
#     a maintainer, a description, the project's version, the libraries that
#     dpkg-shlibdeps found plus fonts-liberation2 and qt6-translations-l10n;
#  4. unpacked into a scratch root, it holds exactly the program, the desktop
#     entry, the metainfo, the icons, the manual page, the copyright file and
#     the changelog (the last two where Debian wants them, compressed as it
#     wants them), and the manual page and the metainfo name the version;
#  5. the unpacked program prints the project's version, and starts under a
#     display of its own: its window "Арифметическая прогрессия" comes up, with
#     the window class that the unpacked desktop entry names as StartupWMClass,
#     and closing it through the window manager ends it with status 0;
#  6. apt-get install --simulate of the .deb: its Depends can be met from the
#     machine's package sources, and installing it would remove nothing.
#  7. Only where the machine is disposable (CI=true) and dpkg has never heard of
#     an arithquiz: apt-get installs it for real, the installed program starts
#     and closes as in 5, and the package is purged again, also when a step
#     fails. A package installed before the run, from anywhere, is never touched.
#
#   packaging/test-package.sh BUILD_DIR
set -u
set -o pipefail

BUILD=${1:?usage: $0 BUILD_DIR}
BUILD=$(cd "$BUILD" && pwd) || exit 2
HERE=$(cd "$(dirname "$0")" && pwd)
PACKAGE=arithquiz
APP_ID=ru.school.ArithmeticQuiz
TITLE="Арифметическая прогрессия"
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")

# Display, windows, polling and clean-up as the end-to-end tests have them (it
# also sets the locale).
source "$HERE/../tests/e2e/lib.sh"

for tool in cpack dpkg-deb lintian apt-get gzip; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (tools/setup.sh test installs it)" >&2; exit 2; }
done
[ -n "$VERSION" ] || { echo "no project version in $BUILD/CMakeCache.txt" >&2; exit 2; }

# Until the display is up, failures are reported plainly.
die() {
    echo "FAIL [test-package]: $*" >&2
    exit 1
}

# The state dpkg has for the package: installed, config-files, ..., or nothing
# when it has never heard of it.
package_state() {
    dpkg-query -W -f='${db:Status-Status}' "$PACKAGE" 2>/dev/null
}

INSTALLED_HERE=0 # the real install of step 7 put the package on the machine
remove_package() {
    [ "$INSTALLED_HERE" -eq 1 ] || return 0
    log "purging the $PACKAGE this test installed"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=300 "$PACKAGE" \
        >"$DEB_DIR/remove.log" 2>&1 || { cat "$DEB_DIR/remove.log" >&2; return 1; }
    INSTALLED_HERE=0
    [ -z "$(package_state)" ] || [ "$(package_state)" = not-installed ] ||
        { echo "FAIL [test-package]: $PACKAGE is still known to dpkg as $(package_state)" >&2; return 1; }
}

DEB_DIR=$(mktemp -d "${TMPDIR:-/tmp}/arithquiz-deb.XXXXXX")
on_exit() {
    local status=$?
    trap - EXIT
    stop_pid "${PROGRAM_PID:-}"
    PROGRAM_PID=
    remove_package || status=1
    rm -rf "$DEB_DIR"
    if [ -n "${E2E_TMP:-}" ]; then
        (exit "$status")
        e2e_cleanup # stops the display, reports, exits with the status
    fi
    exit "$status"
}
trap on_exit EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# ---- 1. build the package
log "cpack in $BUILD"
(cd "$BUILD" && cpack -G DEB -B "$DEB_DIR") >"$DEB_DIR/cpack.log" 2>&1 ||
    { cat "$DEB_DIR/cpack.log" >&2; die "cpack failed"; }
debs=("$DEB_DIR"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || die "cpack made no single .deb: ${debs[*]}"
DEB=${debs[0]}
log "built $(basename "$DEB")"

# ---- 2. lintian
# Run as root, lintian says first that it would rather not be; nothing else
# it says is left out.
lintian --fail-on error,warning "$DEB" >"$DEB_DIR/lintian.log" 2>&1
lintian_status=$?
grep -v '^running with root privileges is not recommended!$' "$DEB_DIR/lintian.log" >&2
[ "$lintian_status" -eq 0 ] || die "lintian reports errors or warnings on $(basename "$DEB") (status $lintian_status)"
log "lintian: no error, no warning"

# ---- 3. the control fields
control() { dpkg-deb -f "$DEB" "$1"; }
[ "$(control Package)" = "$PACKAGE" ] || die "Package is [$(control Package)]"
[ "$(control Version)" = "$VERSION" ] || die "Version is [$(control Version)], the project's is [$VERSION]"
[ "$(control Section)" = education ] || die "Section is [$(control Section)]"
control Maintainer | grep -q '^[^<]\+ <[^>]\+@[^>]\+>$' || die "Maintainer is [$(control Maintainer)]"
[ -n "$(control Description | sed -n 2p)" ] || die "Description has no long text: [$(control Description)]"
depends=$(control Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for dependency in fonts-liberation2 qt6-translations-l10n libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo libxlsxwriter4 \
    libx11-6 libxcb1 libstdc++6; do
    grep -qxF "$dependency" <<<"$names" || die "Depends lacks $dependency: [$depends]"
done

# ---- 4. unpacked: the files
ROOT=$DEB_DIR/root
dpkg-deb -x "$DEB" "$ROOT" || die "dpkg-deb could not unpack $(basename "$DEB")"
want=$(printf '%s\n' usr/bin/arithquiz usr/bin/arithquiz-teacher \
    "usr/share/applications/$APP_ID.desktop" "usr/share/applications/$APP_ID.Teacher.desktop" \
    "usr/share/metainfo/$APP_ID.metainfo.xml" \
    "usr/share/icons/hicolor/16x16/apps/$APP_ID.png" "usr/share/icons/hicolor/24x24/apps/$APP_ID.png" \
    "usr/share/icons/hicolor/32x32/apps/$APP_ID.png" "usr/share/icons/hicolor/48x48/apps/$APP_ID.png" \
    "usr/share/icons/hicolor/scalable/apps/$APP_ID.svg" \
    usr/share/man/man1/arithquiz.1.gz usr/share/man/ru/man1/arithquiz.1.gz \
    usr/share/man/man1/arithquiz-teacher.1.gz usr/share/man/ru/man1/arithquiz-teacher.1.gz \
    usr/share/doc/arithquiz/copyright usr/share/doc/arithquiz/changelog.gz \
    $(cd "$BUILD/guide" && find . -type f | sed 's|^\./|usr/share/doc/arithquiz/guide/|') | LC_ALL=C sort)
got=$(cd "$ROOT" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$got" = "$want" ] || die "the package's files differ from the expected ones:
$(diff <(echo "$want") <(echo "$got"))"
[ -x "$ROOT/usr/bin/arithquiz" ] || die "usr/bin/arithquiz is not executable"
[ -x "$ROOT/usr/bin/arithquiz-teacher" ] || die "usr/bin/arithquiz-teacher is not executable"
for gz in usr/share/man/man1/arithquiz.1.gz usr/share/man/ru/man1/arithquiz.1.gz \
    usr/share/man/man1/arithquiz-teacher.1.gz usr/share/man/ru/man1/arithquiz-teacher.1.gz usr/share/doc/arithquiz/changelog.gz; do
    gzip -t "$ROOT/$gz" 2>/dev/null || die "$gz is not a gzip file"
done
man_page=$(gzip -dc "$ROOT/usr/share/man/man1/arithquiz.1.gz")
grep -q "^\.TH ARITHQUIZ 1 \"[0-9-]*\" \"arithquiz $VERSION\"" <<<"$man_page" ||
    die "the manual page's .TH line does not name version $VERSION: $(grep '^\.TH' <<<"$man_page")"
man_page_ru=$(gzip -dc "$ROOT/usr/share/man/ru/man1/arithquiz.1.gz")
grep -q "^\.TH ARITHQUIZ 1 \"[0-9-]*\" \"arithquiz $VERSION\" \"Пользовательские команды\"" <<<"$man_page_ru" ||
    die "the Russian manual page's .TH line does not name version $VERSION: $(grep '^\.TH' <<<"$man_page_ru")"
for option in help version results summary csv xlsx pdf teacher init-results deliver outbox questions minutes check-questions export-questions; do
    written="\\-\\-${option//-/\\-}" # as the page's source writes it: \-\-init\-results
    grep -qF -- "$written" <<<"$man_page" || die "the manual page does not list --$option"
    grep -qF -- "$written" <<<"$man_page_ru" || die "the Russian manual page does not list --$option"
done
gzip -dc "$ROOT/usr/share/doc/arithquiz/changelog.gz" | head -n 1 | grep -qF "arithquiz ($VERSION)" ||
    die "the changelog's latest entry is not for $VERSION"
head -n 1 "$ROOT/usr/share/doc/arithquiz/copyright" |
    grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    die "usr/share/doc/arithquiz/copyright is not in Debian's machine-readable format"
grep -qF "<release version=\"$VERSION\"" "$ROOT/usr/share/metainfo/$APP_ID.metainfo.xml" ||
    die "the metainfo has no release $VERSION"
log "unpacked: the expected files, the manual page, the changelog and the metainfo at $VERSION"

# ---- 5. the unpacked program
printed=$(env -u DISPLAY -u WAYLAND_DISPLAY "$ROOT/usr/bin/arithquiz" --version 2>&1) ||
    die "arithquiz --version failed: $printed"
[ "$printed" = "arithquiz $VERSION" ] || die "arithquiz --version printed [$printed], want [arithquiz $VERSION]"

# start_and_close PROGRAM DESKTOP-ENTRY [TITLE [ARGUMENT...]] : the program
# started with the desktop entry's arguments (and these) comes up with the
# window TITLE (the quiz's by default), of the window class the desktop entry
# names, and closing it ends the program with status 0.
start_and_close() {
    PROGRAM=$1
    local desktop=$2
    local title=${3:-$TITLE}
    shift $(($# < 3 ? $# : 3))
    local exec_arguments
    read -r _ exec_arguments <<<"$(sed -n 's/^Exec=//p' "$desktop")"
    # shellcheck disable=SC2086 # the entry's arguments, split as the desktop splits them
    start_program -- $exec_arguments "$@"
    wait_window "$title" 30
    # WM_CLASS as xprop prints it: "instance", "class", non-ASCII bytes in octal.
    local wm_class want_class
    wm_class=$(xprop -id "$WIN" -notype WM_CLASS | sed -n 's/^WM_CLASS = //p')
    wm_class=$(printf '%b' "$(sed 's/\\\([0-7]\{3\}\)/\\0\1/g' <<<"$wm_class")")
    want_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
    [[ $wm_class == *", \"$want_class\"" ]] ||
        fail "WM_CLASS of $PROGRAM is [$wm_class]; the desktop entry says StartupWMClass=$want_class"
    log "WM_CLASS $wm_class matches StartupWMClass=$want_class"
    wmctrl -i -c "$WIN" || fail "wmctrl could not close \"$title\""
    wait_program_exit 20
    [ "$EXIT_STATUS" -eq 0 ] || fail "closing \"$title\" ended $PROGRAM with status $EXIT_STATUS"
}

e2e_init "$ROOT/usr/bin/arithquiz"
trap on_exit EXIT # e2e_init set its own; on_exit ends with it
start_display
start_and_close "$ROOT/usr/bin/arithquiz" "$ROOT/usr/share/applications/$APP_ID.desktop"
# The teacher's window, on an empty folder (without one it would ask for it).
mkdir -p "$DEB_DIR/results"
start_and_close "$ROOT/usr/bin/arithquiz-teacher" "$ROOT/usr/share/applications/$APP_ID.Teacher.desktop" \
    "Результаты теста — $DEB_DIR/results" "$DEB_DIR/results"
log "the unpacked program started and closed, the quiz and the teacher's window"

# ---- 6. its dependencies can be installed
chmod 755 "$DEB_DIR" && chmod 644 "$DEB" # apt's download user reads it
apt-get install --simulate -q -o Debug::NoLocking=1 "$DEB" >"$DEB_DIR/simulate.log" 2>&1 ||
    { cat "$DEB_DIR/simulate.log" >&2; fail "apt-get cannot install $(basename "$DEB"): its Depends cannot be met"; }
grep -q "^Inst $PACKAGE \|^$PACKAGE is already the newest version" "$DEB_DIR/simulate.log" ||
    { cat "$DEB_DIR/simulate.log" >&2; fail "apt-get --simulate would not install $PACKAGE"; }
! grep -q '^Remv ' "$DEB_DIR/simulate.log" ||
    fail "installing $(basename "$DEB") would remove: $(sed -n 's/^Remv //p' "$DEB_DIR/simulate.log" | tr '\n' ' ')"
log "apt-get --simulate: its Depends can be met ($(grep -c '^Inst ' "$DEB_DIR/simulate.log") package(s) to install)"

# ---- 7. the real installation, on a disposable machine only
if [ "${CI:-}" != true ]; then
    log "not installing it for real (only with CI=true, on a machine that may be changed)"
    exit 0
fi
state=$(package_state)
if [ -n "$state" ] && [ "$state" != not-installed ]; then
    log "dpkg has $PACKAGE already ($state): left as it is, the real installation is skipped"
    exit 0
fi
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
log "CI=true: apt-get install $(basename "$DEB")"
INSTALLED_HERE=1
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=300 "$DEB" \
    >"$DEB_DIR/install.log" 2>&1 || { cat "$DEB_DIR/install.log" >&2; fail "apt-get install failed"; }
[ "$(package_state)" = installed ] || fail "$PACKAGE is not installed after apt-get install"
start_and_close /usr/bin/arithquiz "/usr/share/applications/$APP_ID.desktop"
start_and_close /usr/bin/arithquiz-teacher "/usr/share/applications/$APP_ID.Teacher.desktop" \
    "Результаты теста — $DEB_DIR/results" "$DEB_DIR/results"
remove_package || fail "apt-get purge $PACKAGE failed"
[ ! -e /usr/bin/arithquiz ] && [ ! -e /usr/bin/arithquiz-teacher ] || fail "/usr/bin/arithquiz or arithquiz-teacher is still there after the purge"
log "package built, checked, unpacked and run, installed, run and purged"
exit 0
