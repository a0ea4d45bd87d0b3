#!/usr/bin/env bash
# Keeps the Windows build from rotting where Qt for Windows cannot be had: every source that a
# Windows build compiles goes through the MinGW-w64 compiler, syntax only, against this machine's
# Qt headers. The compiler itself defines _WIN32, so Qt takes its Q_OS_WIN paths and the Win32
# backend is the one checked. Usage: scripts/windows-check.sh [build folder, for moc's headers]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cxx=${QUILLET_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
command -v "$cxx" >/dev/null || { echo "windows-check: $cxx is missing (scripts/deps.sh windows installs it)" >&2; exit 1; }

qt=$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
# Warnings count as in the CI build; Qt's own headers are system headers, as CMake passes them.
flags=(-std=c++20 -fsyntax-only -Werror -Wall -Wextra -Wpedantic
    -DUNICODE -D_UNICODE -DQT_NO_DEBUG -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB -DQT_NETWORK_LIB
    -Isrc -isystem "$qt" -isystem "$qt/QtCore" -isystem "$qt/QtGui" -isystem "$qt/QtWidgets"
    -isystem "$qt/QtNetwork")
# What moc and uic generate for sources that include it.
for generated in "$build"/*_autogen/include; do
    [ -d "$generated" ] && flags+=(-I"$generated")
done

# The Linux-only backends are not part of a Windows build.
mapfile -t sources < <(find src -name '*.cpp' | sort | grep -v -E '^src/platform/(x11|wayland|portal)/')
echo "windows-check: ${#sources[@]} sources"
printf '%s\0' "${sources[@]}" | xargs -0 -n 4 -P "$(nproc)" "$cxx" "${flags[@]}"
echo "windows-check: all compile"
