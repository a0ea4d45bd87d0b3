#!/usr/bin/env bash
# End-to-end check of the configuration dialogs: a first start in an empty folder asks for a note
# through the configuration dialog, and a note made there becomes a line of the strip that opens.
# Usage: tests/e2e/dialogs.sh path/to/quillet
# Each check prints "ok" or "FAIL"; the script exits non-zero when any check failed.
set -u

BIN=$(readlink -f "${1:?usage: dialogs.sh path/to/quillet}")
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$HERE/lib.sh"

gone() {
    for _ in $(seq 30); do
        [ -z "$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    return 1
}

# The colour of the screen pixel at $1,$2 as colour text, "r-g-b".
pixel_at() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1-\2-\3/p'
}

same_text() {
    [ "$1" = "$2" ] || { echo "     got '$1', expected '$2'"; return 1; }
}

e2e_start_display

DIR=$(e2e_install "$BIN")
e2e_launch "$DIR"
STRIP=$(e2e_wait_window)
PID=$(pgrep -f "$DIR/quillet" | head -1)
check "first start: the strip is up" test -n "$STRIP"
CONFIG=$(e2e_wait_titled "${PID:-0}" '^Add/Edit items  \(Quillet version:0\.0\.225\)$')
check "first start: the configuration dialog comes up by itself" test -n "$CONFIG"
shot "$E2E_OUT/dialogs-first-start.png"

# Add, then "Create & auto name": a new note named after the default name box.
xdotool windowactivate --sync "${CONFIG:-0}" key alt+a
ENTRY=$(e2e_wait_titled "${PID:-0}" '^Add File$')
check "Add opens the tab entry dialog" test -n "$ENTRY"
shot "$E2E_OUT/dialogs-add-file.png"

# Escape in the colour dialog closes that dialog only; its key release lands in the entry dialog.
xdotool windowactivate --sync "${ENTRY:-0}" key alt+c
COLOURS=$(e2e_wait_titled "${PID:-0}" '^Select Colou?r$')
check "Background Color opens the colour dialog" test -n "$COLOURS"
xdotool windowactivate --sync "${COLOURS:-0}" key Escape
check "Escape closes the colour dialog" gone "${PID:-0}" '^Select Colou?r$'
sleep 0.3
check "the entry dialog stays open under it" test -n "$(e2e_wait_titled "${PID:-0}" '^Add File$')"
shot "$E2E_OUT/dialogs-after-colour-escape.png"
# Escape pressed in the entry dialog itself still closes it.
xdotool windowactivate --sync "${ENTRY:-0}" key Escape
check "Escape closes the entry dialog" gone "${PID:-0}" '^Add File$'
xdotool windowactivate --sync "${CONFIG:-0}" key alt+a
ENTRY=$(e2e_wait_titled "${PID:-0}" '^Add File$')

xdotool windowactivate --sync "${ENTRY:-0}" key alt+a
check "the entry dialog closes once the note is made" gone "${PID:-0}" '^Add File$'
check "the new note holds its one line" e2e_file_has_bytes "$DIR/filename.txt" 'New file:filename.txt\r\n'

# OK saves the list and closes the dialog; the reload puts the note on the strip.
xdotool windowactivate --sync "${CONFIG:-0}" key alt+k
check "OK closes the configuration dialog" gone "${PID:-0}" '^Add/Edit items'
check "Quillet.cfg lists the note as shown" e2e_file_has "$DIR/Quillet.cfg" "^Tab:filename.txt	1	$DIR/filename.txt	0	txt	"
COLOR=$(sed -n 's/^Tab:filename\.txt\t\([^\t]*\t\)\{4\}\([0-9-]*\)\t.*/\2/p' "$DIR/Quillet.cfg")
sleep 0.5
shot "$E2E_OUT/dialogs-strip-with-note.png"
# The top strip runs across the middle of the screen, two pixels thick at 96 DPI.
check "the strip shows the note's line in its colour" same_text "$(pixel_at 512 0)" "$COLOR"

# The editing button on the line opens the note.
xdotool mousemove 512 0 click 3
sleep 1
check "pressing the line slides the editor in" e2e_height_at_least "$STRIP" 300
shot "$E2E_OUT/dialogs-note-open.png"

# F4 opens the configuration dialog; Escape pressed there closes it again.
xdotool key F4
CONFIG=$(e2e_wait_titled "${PID:-0}" '^Add/Edit items')
check "F4 opens the configuration dialog" test -n "$CONFIG"
xdotool windowactivate --sync "${CONFIG:-0}" key Escape
check "Escape closes the configuration dialog" gone "${PID:-0}" '^Add/Edit items'

# Browse takes the name of a file that is not there yet; OK creates it.
xdotool key F4
CONFIG=$(e2e_wait_titled "${PID:-0}" '^Add/Edit items')
xdotool windowactivate --sync "${CONFIG:-0}" key alt+a
ENTRY=$(e2e_wait_titled "${PID:-0}" '^Add File$')
xdotool windowactivate --sync "${ENTRY:-0}" key alt+b
OPEN=$(e2e_wait_titled "${PID:-0}" '^Open File$')
check "Browse opens the file dialog" test -n "$OPEN"
sleep 0.5
xdotool windowactivate --sync "${OPEN:-0}" type --delay 30 'brand-new'
shot "$E2E_OUT/dialogs-browse-new-name.png"
xdotool key Return
check "the file dialog takes the new name" gone "${PID:-0}" '^Open File$'
xdotool windowactivate --sync "${ENTRY:-0}" key alt+k
check "OK in the entry dialog takes the browsed name" gone "${PID:-0}" '^Add File$'
check "the browsed note is created with its one line" e2e_file_has_bytes "$DIR/brand-new.txt" "New file:$DIR/brand-new.txt\r\n"
xdotool windowactivate --sync "${CONFIG:-0}" key alt+k
check "OK closes the configuration dialog again" gone "${PID:-0}" '^Add/Edit items'
check "Quillet.cfg lists the browsed note" e2e_file_has "$DIR/Quillet.cfg" "^Tab:brand-new.txt	1	$DIR/brand-new.txt	0	txt	"

e2e_quit_all "$DIR"
e2e_finish
