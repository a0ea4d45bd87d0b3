#!/usr/bin/env bash
# Installs the Debian packages Quillet's build, tests and benchmarks need, only those missing.
set -euo pipefail

# The Wayland strip: libwayland-dev (client library and wayland-scanner), wayland-protocols (the
# xdg-shell description its protocol refers to), Qt's private headers, and Qt's Wayland platform.
# libqt6svg6: Qt's SVG image plugin, which draws Quillet's icon at run time.
build=(cmake ninja-build g++ pkg-config qt6-base-dev libx11-dev libxcb1-dev
    libwayland-dev wayland-protocols qt6-base-private-dev qt6-wayland libqt6svg6)
# The Wayland e2e: a headless sway, screenshots, typed keys, a terminal to type into (weston's).
# trayer: a system tray for the tray icon's end-to-end check; desktop-file-utils checks the menu entry.
test=(libgtest-dev libgmock-dev xvfb openbox xdotool x11-utils imagemagick dbus-daemon dbus-bin
    sway grim wtype weston trayer desktop-file-utils)
# openssl: the yardstick of bench/cipher.sh.
bench=(libbenchmark-dev hyperfine openssl time)
# The Windows compile check (scripts/windows-check.sh).
windows=(g++-mingw-w64-x86-64-posix)

case "${1:-all}" in
run) wanted=("${build[@]}") ;;
test) wanted=("${build[@]}" "${test[@]}") ;;
windows) wanted=("${windows[@]}") ;;
*) wanted=("${build[@]}" "${test[@]}" "${bench[@]}" "${windows[@]}") ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"; then
    $sudo apt-get update -q
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
