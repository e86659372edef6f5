#!/usr/bin/env bash
# The Debian package from build to removal:
#  1. cpack builds the .deb from BUILD_DIR (into a scratch folder);
#  2. its control fields and contents are what a school's machine needs:
#     section education, a maintainer, a description, the libraries that
#     dpkg-shlibdeps found plus fonts-liberation2, the program, the desktop
#     entry, the metainfo and the icons;
#  3. apt-get installs it (a copy left installed by an earlier run is removed
#     first), and the installed /usr/bin/arithquiz starts under a display of
#     its own: its window "Арифметическая прогрессия" comes up, with the window
#     class that the installed desktop entry names as StartupWMClass, and
#     closing it through the window manager ends the program with status 0;
#  4. the package is removed again, also when a step fails.
# Needs root (or sudo) for apt-get.
#
#   packaging/test-package.sh BUILD_DIR
set -u
set -o pipefail

BUILD=${1:?usage: $0 BUILD_DIR}
BUILD=$(cd "$BUILD" && pwd) || exit 2
HERE=$(cd "$(dirname "$0")" && pwd)
PACKAGE=arithquiz
APP_ID=ru.school.ArithmeticQuiz
INSTALLED=/usr/bin/arithquiz
DESKTOP=/usr/share/applications/$APP_ID.desktop
TITLE="Арифметическая прогрессия"
export LC_ALL=C.UTF-8

# Display, windows, polling and clean-up as the end-to-end tests have them.
source "$HERE/../tests/e2e/lib.sh"

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt() {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@"
}

# Until the display is up, failures are reported plainly.
die() {
    echo "FAIL [test-package]: $*" >&2
    exit 1
}

installed() {
    dpkg-query -W -f='${Status}' "$PACKAGE" 2>/dev/null | grep -q 'install ok installed'
}

remove_package() {
    installed || return 0
    log "removing $PACKAGE"
    apt purge "$PACKAGE" >"$DEB_DIR/remove.log" 2>&1 || { cat "$DEB_DIR/remove.log" >&2; return 1; }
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

# ---- 2. what is in it
control() { dpkg-deb -f "$DEB" "$1"; }
[ "$(control Package)" = "$PACKAGE" ] || die "Package is [$(control Package)]"
[ "$(control Section)" = education ] || die "Section is [$(control Section)]"
control Maintainer | grep -q '^[^<]\+ <[^>]\+@[^>]\+>$' || die "Maintainer is [$(control Maintainer)]"
[ -n "$(control Description | sed -n 2p)" ] || die "Description has no long text: [$(control Description)]"
depends=$(control Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for dependency in fonts-liberation2 libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo libstdc++6; do
    grep -qxF "$dependency" <<<"$names" || die "Depends lacks $dependency: [$depends]"
done
contents=$(dpkg-deb -c "$DEB" | awk '{ print $NF }')
for file in ./usr/bin/arithquiz "./usr/share/applications/$APP_ID.desktop" "./usr/share/metainfo/$APP_ID.metainfo.xml" \
    "./usr/share/icons/hicolor/48x48/apps/$APP_ID.png" "./usr/share/icons/hicolor/scalable/apps/$APP_ID.svg"; do
    grep -qxF "$file" <<<"$contents" || die "the package lacks $file"
done

# ---- 3. install it, start it, close it
if installed; then
    log "$PACKAGE is installed already (left by an earlier run): removing it first"
    remove_package || die "could not remove the $PACKAGE left installed"
fi
chmod 755 "$DEB_DIR" && chmod 644 "$DEB" # apt's download user reads it
log "apt-get install $(basename "$DEB")"
apt install "$DEB" >"$DEB_DIR/install.log" 2>&1 || { cat "$DEB_DIR/install.log" >&2; die "apt-get install failed"; }
installed || die "$PACKAGE is not installed after apt-get install"
[ -x "$INSTALLED" ] || die "$INSTALLED is missing after the installation"
[ -f "$DESKTOP" ] || die "$DESKTOP is missing after the installation"

e2e_init "$INSTALLED"
trap on_exit EXIT # e2e_init set its own; on_exit ends with it
start_display
start_program
wait_window "$TITLE" 30

# WM_CLASS as xprop prints it: "instance", "class", non-ASCII bytes in octal.
wm_class=$(xprop -id "$WIN" -notype WM_CLASS | sed -n 's/^WM_CLASS = //p')
wm_class=$(printf '%b' "$(sed 's/\\\([0-7]\{3\}\)/\\0\1/g' <<<"$wm_class")")
want_class=$(sed -n 's/^StartupWMClass=//p' "$DESKTOP")
[ "$wm_class" = "\"arithquiz\", \"$want_class\"" ] ||
    fail "WM_CLASS of the installed program is [$wm_class]; the desktop entry says StartupWMClass=$want_class"
log "WM_CLASS $wm_class matches StartupWMClass=$want_class"

wmctrl -i -c "$WIN" || fail "wmctrl could not close \"$TITLE\""
wait_program_exit 20
[ "$EXIT_STATUS" -eq 0 ] || fail "closing \"$TITLE\" ended the installed program with status $EXIT_STATUS"

# ---- 4. remove it (the exit trap does it on every other way out)
remove_package || fail "apt-get purge $PACKAGE failed"
[ ! -e "$INSTALLED" ] || fail "$INSTALLED is still there after removing the package"
log "package built, installed, run, closed and removed"
exit 0
