#!/bin/sh
# The command line where there is no window to show: a "/source/target" that is no conversion, a
# start without a display, and a conversion, which needs none. Usage: commandline.sh path/to/quillet
set -u
bin=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# A second launch hands its command line to a running instance before it looks for a display; a
# runtime folder of our own keeps it from reaching one of the user's.
mkdir -m 700 "$work/runtime" && export XDG_RUNTIME_DIR="$work/runtime"
failures=0

# expect <name> <exit code> <text stderr must hold> -- <command...>
expect() {
    name=$1 code=$2 text=$3
    shift 4
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" >out.txt 2>err.txt
    got=$?
    if [ "$got" -ne "$code" ] || { [ -n "$text" ] && ! grep -qF -- "$text" err.txt; } \
        || grep -q "platform plugin" err.txt; then
        echo "FAIL $name: exit $got (wanted $code), stderr:"
        sed 's/^/    /' err.txt
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

mistake="quillet: a conversion takes two file names in the current folder"
expect name_with_slash 1 "$mistake" -- "$bin" "/notes/a.rtf/b.txt"
expect empty_target 1 "$mistake" -- "$bin" "/a.rtf/"
expect empty_source 1 "$mistake" -- "$bin" "//b.txt"
expect no_display 1 "quillet: there is no display to show the window on" -- "$bin"
expect no_display_quit 1 "quillet: there is no display to show the window on" -- "$bin" /quit
# A display that is named but not there: Qt finds out, and it is said just as plainly.
expect display_not_there 1 "quillet: the window cannot be shown: no display could be opened" -- \
    env DISPLAY=:4321 "$bin"

printf 'plain words\r\n' >a.txt
expect conversion_needs_no_display 0 "" -- "$bin" /a.txt/b.rtf
if ! grep -q 'plain words' b.rtf 2>/dev/null; then
    echo "FAIL conversion_needs_no_display: b.rtf does not hold the text"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
