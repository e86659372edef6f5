#!/usr/bin/env bash
# Installs the Debian packages that a task needs, and only those:
#
#   tools/setup.sh run       building and running the quiz (make run)
#   tools/setup.sh package   that, and building the Debian package (make package)
#   tools/setup.sh test      that, and the tools the tests use (make test)
#   tools/setup.sh --missing TASK   only lists the packages TASK would install
#   tools/setup.sh --list TASK      lists every package TASK asks for
#
# A package counts as present only when dpkg has it in the state "installed":
# one that was removed but not purged (its configuration files left) is
# installed again. A machine that has them all installs nothing and prints
# nothing; otherwise one line says what is installed and why, and a closing
# line what was installed and which packages already there were upgraded;
# apt's and dpkg's own output goes to a log that is shown only when they fail.
set -euo pipefail

# Building and running: the compiler and CMake, Qt's Widgets (with their
# development files, the X11 platform plugin and the tools moc and rcc),
# libjpeg for the pictures, Xlib and XCB for what the program tells the X11
# window manager itself (its one taskbar entry), the font the windows are laid
# out for, Qt's own texts in Russian, Qt's translation tools (lrelease, and
# their CMake part qt_add_translations in qt6-tools-dev) that compile the
# program's own Russian texts of the command line into it, and libxlsxwriter
# (found through pkg-config) for the teacher's workbook, with zlib's
# development files, which its link line names (-lz). tests/setup_links.sh
# checks that every library the build links comes from these lists.
run_packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-tools-dev qt6-l10n-tools
    libjpeg62-turbo-dev
    libx11-dev libxcb1-dev
    fonts-liberation2 qt6-translations-l10n
    libxlsxwriter-dev zlib1g-dev
)

# The Debian package: dpkg-shlibdeps (dpkg-dev) and file, which CPack uses
# to find the libraries the program links.
package_packages=(
    dpkg-dev file
)

# The tests: a virtual display, a window manager and the tools that drive the
# program as a pupil would (xdotool, xclip, setxkbmap, wmctrl, xprop, xwininfo);
# screenshots and picture sizes (ImageMagick); a sped-up clock (faketime); the
# files a window opens (strace); a
# session bus and the accessibility bus with their Python client; the checkers
# of the desktop entry, the metainfo and the package (lintian); clang with its
# sanitizer and fuzzer runtimes; X11 headers for the ping helper; Qt's SVG
# module and the URW fonts for the program that draws the pictures; the real
# readers of the report's files: pdftotext and pdftoppm (poppler-utils),
# openpyxl for Debian's python3 and LibreOffice's spreadsheet without its
# desktop parts (what a school opens the workbook with). The results' network shares, served and
# mounted on this machine: a Samba server mounted through smbnetfs and an sshd
# mounted with sshfs (FUSE, fuse3's fusermount), since the kernel may have no
# CIFS or NFS client; setpriv (util-linux, always there) runs a program as a
# pupil's account.
test_packages=(
    xvfb openbox xdotool x11-utils x11-xkb-utils wmctrl xclip
    imagemagick faketime strace
    dbus-daemon at-spi2-core python3-pyatspi
    desktop-file-utils appstream lintian
    clang-14 libclang-rt-14-dev libx11-dev
    qt6-svg-dev fonts-urw-base35
    poppler-utils python3-openpyxl libreoffice-calc-nogui
    # the order of the delivery's syncs and renames
    strace
    # the results delivered to real network shares, and the teacher's window on
    # a share that stops answering: a Samba server mounted through smbnetfs, an
    # sshd and OpenSSH's SFTP server mounted through sshfs (FUSE)
    samba smbnetfs openssh-server openssh-sftp-server sshfs fuse3
    # the README's two commands tried on a bare Debian 12 root (tools/fresh-root.sh)
    debootstrap
)

usage() {
    echo "usage: $0 [--missing|--list] run|package|test" >&2
    exit 2
}

list_only=0
list_all=0
case ${1:-} in
--missing) list_only=1; shift ;;
--list) list_all=1; shift ;;
esac
[ $# -eq 1 ] || usage
case $1 in
run)
    packages=("${run_packages[@]}")
    why="building and running the quiz" ;;
package)
    packages=("${run_packages[@]}" "${package_packages[@]}")
    why="building the quiz and its Debian package" ;;
test)
    packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}")
    why="building the quiz and running its tests" ;;
*) usage ;;
esac

if [ "$list_all" -eq 1 ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

# The packages of the list that dpkg has installed, one a line. dpkg-query
# lists a package it knows in any state (also "config-files", "not-installed")
# and complains about the ones it has never seen: only the state counts.
installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null |
    awk '$2 == "installed" { print $1 }' || true)
missing=()
for package in "${packages[@]}"; do
    grep -qxF "$package" <<<"$installed" || missing+=("$package")
done
if [ "$list_only" -eq 1 ]; then
    [ ${#missing[@]} -eq 0 ] || printf '%s\n' "${missing[@]}"
    exit 0
fi
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null ||
        { echo "setup: installing packages needs root; run this as root or install sudo" >&2; exit 1; }
    sudo=(sudo)
fi
apt() {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get -q -y -o DPkg::Lock::Timeout=300 -o Dpkg::Use-Pty=0 "$@"
}

log=$(mktemp "${TMPDIR:-/tmp}/arithquiz-setup.XXXXXX.log")
failed() {
    echo "setup: $1 failed; its output:" >&2
    cat "$log" >&2
    rm -f "$log"
    exit 1
}

echo "setup: installing for $why: ${missing[*]}"
# A fresh machine may have no package lists at all.
apt update >>"$log" 2>&1 || failed "apt-get update"
apt install --no-install-recommends "${missing[@]}" >>"$log" 2>&1 || failed "apt-get install"
# What apt did, from its own account: "2 upgraded, 170 newly installed, ..."
# and the list under "The following packages will be upgraded:". A package
# that was there already may be upgraded when a new one needs a later version
# of it (libc6, util-linux): the closing line names every one.
counts=$(sed -n 's/^\([0-9]*\) upgraded, \([0-9]*\) newly installed,.*/\1 \2/p' "$log" | tail -n 1)
read -r upgraded_count installed_count <<<"${counts:-0 0}"
upgraded=$(awk '/^The following packages will be upgraded:/ { on = 1; next }
    on && /^  / { for (i = 1; i <= NF; i++) printf "%s%s", (n++ ? ", " : ""), $i; next }
    { on = 0 }' "$log")
size=$(sed -n 's/^After this operation, \(.*\) of additional disk space will be used\.$/\1/p' "$log")
if [ "${upgraded_count:-0}" -gt 0 ]; then
    was_there="upgraded $upgraded_count that were there already: ${upgraded:-(apt named none)}"
else
    was_there="upgraded none of the packages that were there"
fi
echo "setup: installed ${installed_count:-0} packages with their dependencies${size:+ ($size)}; $was_there"
rm -f "$log"
