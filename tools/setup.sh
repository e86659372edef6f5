#!/usr/bin/env bash
# Installs the Debian packages the quiz needs to build, run and be tested.
# A machine that has them all installs nothing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
    libjpeg62-turbo-dev
    fonts-liberation2 fonts-urw-base35
    xvfb openbox xdotool x11-utils wmctrl imagemagick faketime
    x11-xkb-utils xclip
    desktop-file-utils appstream dpkg-dev file
    dbus-daemon at-spi2-core python3-pyatspi
    clang-14 libclang-rt-14-dev libx11-dev
)

missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
