#!/bin/sh
# "cmake --install" into a throw-away DESTDIR: the binary, the menu entry, the icon and the README
# land where desktops look for them, the entry passes the desktop-file checker (when it is
# installed), and the installed binary runs. Usage: install.sh path/to/build-folder path/to/source
set -u
build=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() {
    what=$1
    shift
    if "$@"; then
        echo "ok   $what"
    else
        echo "FAIL $what"
        failures=$((failures + 1))
    fi
}

if ! DESTDIR="$work/root" cmake --install "$build" --prefix /usr/local >"$work/install.log" 2>&1; then
    echo "FAIL cmake --install:"
    sed 's/^/    /' "$work/install.log"
    exit 1
fi
prefix="$work/root/usr/local"
entry="$prefix/share/applications/quillet.desktop"

check "the binary is bin/quillet and can be run" test -x "$prefix/bin/quillet"
check "the menu entry is in share/applications" test -f "$entry"
check "the icon is the scalable application icon" cmp -s "$source/data/quillet.svg" \
    "$prefix/share/icons/hicolor/scalable/apps/quillet.svg"
check "the README is in share/doc/quillet" cmp -s "$source/README.md" "$prefix/share/doc/quillet/README.md"

has_line() {
    grep -qx "$1" "$entry" || { echo "     no line '$1' in $entry"; return 1; }
}
check "the entry is named Quillet" has_line "Name=Quillet"
check "the entry starts quillet from the executable search path" has_line "Exec=quillet"
check "the entry shows the icon" has_line "Icon=quillet"
check "the entry is a utility and a text editor" has_line "Categories=Utility;TextEditor;"
if command -v desktop-file-validate >/dev/null; then
    validate() {
        out=$(desktop-file-validate "$entry" 2>&1)
        [ -z "$out" ] || { echo "$out" | sed 's/^/     /'; return 1; }
    }
    check "desktop-file-validate accepts the entry" validate
else
    echo "skip desktop-file-validate (desktop-file-utils is not installed)"
fi

# The installed binary, not only a copy of a file: it converts a note where no display is.
printf 'installed\r\n' >"$work/a.txt"
convert() {
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/quillet" /a.txt/a.rtf) &&
        grep -q installed "$work/a.rtf"
}
check "the installed binary runs" convert

[ "$failures" -eq 0 ] || exit 1
