#!/usr/bin/env bash
# End-to-end check of a Quillet.cfg with a mistake made by hand: the notes before the faulty line
# stay on the strip along its edge, the configuration dialog is reachable, quitting keeps every
# "Tab:" line and the file as it was, and an entry that did not load is never opened.
# Usage: tests/e2e/config.sh path/to/quillet
# Each check prints "ok" or "FAIL"; the script exits non-zero when any check failed.
set -u

BIN=$(readlink -f "${1:?usage: config.sh path/to/quillet}")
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

# The colour of the screen pixel at $1,$2 as "r-g-b".
pixel_at() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1-\2-\3/p'
}

strip_on_left_edge() {
    local x y w h
    read -r x y w h <<<"$(e2e_geometry "$1")"
    [ "$x" -eq 0 ] && [ "$w" -le 4 ] && [ "$h" -ge 300 ] || { echo "     strip at $x $y $w $h"; return 1; }
}

same_files() {
    cmp -s "$1" "$2" || { echo "     $2: $(od -c "$2" | head -3)"; return 1; }
}

tab_lines() {
    [ "$(grep -c '^Tab:' "$1")" -eq "$2" ] || { echo "     $1:"; sed 's/^/       /' "$1"; return 1; }
}

e2e_start_display

# Two notes on the left edge, then a "Tab:" line with 4 of its 9 fields, then one more note; the
# last line has no line break, as a hand edit often leaves it.
DIR=$(e2e_install "$BIN")
printf 'first\r\n' >"$DIR/one.txt"
printf 'second\r\n' >"$DIR/two.txt"
printf 'Position=Left\r\nLine Size=60\r\n'\
'Tab:One\t1\t%s/one.txt\t0\ttxt\t255-200-0\t0-0-0\t0\t0\r\n'\
'Tab:Two\t1\t%s/two.txt\t0\ttxt\t0-160-255\t0-0-0\t0\t0\r\n'\
'Tab:Short\t1\t%s/short.txt\t0\r\n'\
'Tab:After\t1\t%s/after.txt\t0\ttxt\t0-200-0\t0-0-0\t0\t0' "$DIR" "$DIR" "$DIR" "$DIR" >"$DIR/Quillet.cfg"
cp "$DIR/Quillet.cfg" "$E2E_TMP/original.cfg"

e2e_launch "$DIR"
PID=""
for _ in $(seq 50); do PID=$(pgrep -f "$DIR/quillet" | head -1); [ -n "$PID" ] && break; sleep 0.1; done
BOX=$(e2e_wait_titled "${PID:-0}" '^Quillet$')
check "the fault is reported" test -n "$BOX"
shot "$E2E_OUT/config-fault-message.png"
xdotool windowactivate --sync "${BOX:-0}" key Return
check "the message closes" gone "${PID:-0}" '^Quillet$'

STRIP=$(e2e_wait_window)
check "the strip is up" test -n "$STRIP"
check "the strip runs down the left edge" strip_on_left_edge "${STRIP:-0}"
shot "$E2E_OUT/config-fault-strip.png"
read -r _ SY _ SH <<<"$(e2e_geometry "${STRIP:-0}")"
check "the first note's line is on it" test "$(pixel_at 1 $((SY + SH / 4)))" = "255-200-0"
check "the second note's line is on it" test "$(pixel_at 1 $((SY + 3 * SH / 4)))" = "0-160-255"

xdotool windowactivate --sync "${STRIP:-0}" key F4
CONFIG=$(e2e_wait_titled "${PID:-0}" '^Add/Edit items')
check "F4 opens the configuration dialog" test -n "$CONFIG"
shot "$E2E_OUT/config-fault-dialog.png"
# Closing it reloads the file, which still has the mistake.
xdotool windowactivate --sync "${CONFIG:-0}" key Escape
BOX=$(e2e_wait_titled "${PID:-0}" '^Quillet$')
check "the reload reports the fault again" test -n "$BOX"
xdotool windowactivate --sync "${BOX:-0}" key Return
gone "${PID:-0}" '^Add/Edit items' >/dev/null

e2e_quit_all "$DIR"
check "quitting ends the program" test -z "$(pgrep -f "$DIR/quillet")"
check "Quillet.cfg keeps all four note lines" tab_lines "$DIR/Quillet.cfg" 4
check "the faulty line is kept as it was" e2e_file_has "$DIR/Quillet.cfg" "^Tab:Short	1	$DIR/short.txt	0"
check "Quillet.cfg.bad holds the file as it was" same_files "$E2E_TMP/original.cfg" "$DIR/Quillet.cfg.bad"
check "one copy for one run" test ! -e "$DIR/Quillet.cfg.bad.2"

# The only entry stops after 4 fields: no tab, the dialog opens, and a second launch opens nothing.
DIR=$(e2e_install "$BIN")
printf 'x\r\n' >"$DIR/x.txt"
printf 'Position=Top\r\nTab:aa\t1\t%s/x.txt\t0\r\n' "$DIR" >"$DIR/Quillet.cfg"
e2e_launch "$DIR"
PID=""
for _ in $(seq 50); do PID=$(pgrep -f "$DIR/quillet" | head -1); [ -n "$PID" ] && break; sleep 0.1; done
BOX=$(e2e_wait_titled "${PID:-0}" '^Quillet$')
check "a faulty only entry is reported" test -n "$BOX"
xdotool windowactivate --sync "${BOX:-0}" key Return
CONFIG=$(e2e_wait_titled "${PID:-0}" '^Add/Edit items')
check "with no note loaded the configuration dialog opens" test -n "$CONFIG"
(cd "$DIR" && "$DIR/quillet") 2>/dev/null
sleep 1.5
shot "$E2E_OUT/config-half-read.png"
check "a second launch opens no message" test -z "$(xdotool search --all --onlyvisible --pid "${PID:-0}" --name '^Quillet$' 2>/dev/null)"
check "nothing was handed to another program" test -z "$(pgrep -f "xdg-open.*x.txt")"
kill "${PID:-0}" 2>/dev/null

e2e_finish
