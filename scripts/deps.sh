#!/usr/bin/env bash
# Installs the Debian packages Quillet's build, tests and benchmarks need, only those missing.
set -euo pipefail

build=(cmake ninja-build g++ pkg-config qt6-base-dev libx11-dev libxcb1-dev)
test=(libgtest-dev libgmock-dev xvfb openbox xdotool x11-utils imagemagick dbus-daemon dbus-bin
    sway grim qt6-wayland)
bench=(libbenchmark-dev hyperfine)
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
