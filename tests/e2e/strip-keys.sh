#!/usr/bin/env bash
# End-to-end checks of what the strip tells and takes: tool tips over its lines while another
# application has the keyboard, and Ctrl/Alt+digit sent as fast as a key sender sends them.
# Usage: tests/e2e/strip-keys.sh path/to/quillet
# Each check prints "ok" or "FAIL"; the script exits non-zero when any check failed.
set -u

BIN=$(readlink -f "${1:?usage: strip-keys.sh path/to/quillet}")
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$HERE/lib.sh"

# Prints "id width" of a visible window of process $1 other than window $2, once there is one.
other_window_of() {
    local w
    for _ in $(seq 30); do
        for w in $(xdotool search --all --onlyvisible --pid "$1" 2>/dev/null); do
            [ $((w)) -eq $(($2)) ] && continue
            echo "$w $(e2e_geometry "$w" | awk '{print $3}')"
            return 0
        done
        sleep 0.1
    done
    return 1
}

# Rests the pointer on x $1, y $2 after coming from elsewhere, as a hand does.
hover() {
    xdotool mousemove 512 400
    sleep 0.5
    xdotool mousemove "$1" "$2"
    sleep 0.05
    xdotool mousemove "$(($1 + 1))" "$2"
}

wider_than() {
    [ "${1:-0}" -gt "$2" ] || { echo "     width ${1:-none}, expected more than $2"; return 1; }
}

e2e_start_display

# Top edge, 1024 px wide at 96 DPI: the strip runs from x 102 to 921; three lines after 7 px,
# centres at about 240, 509 and 777; the configuration square at its start.
DIR=$(e2e_install "$BIN")
printf 'Alpha' >"$DIR/one.txt"
printf 'Bravo' >"$DIR/two.txt"
printf 'Charlie' >"$DIR/three.txt"
printf 'Position=Top\r\nLine Size=90\r\nEdit with mouse button:2\r\nTab:One\t1\tone.txt\t0\ttxt\t255-0-0\t0-0-0\t0\t0\r\nTab:Shopping list for the weekend\t1\ttwo.txt\t0\ttxt\t0-255-0\t0-0-0\t0\t0\r\nTab:Three\t1\tthree.txt\t0\ttxt\t0-0-128\t0-0-0\t0\t0\r\n' >"$DIR/Quillet.cfg"
e2e_launch "$DIR"
WIN=$(e2e_wait_window)
PID=$(pgrep -f "$DIR/quillet" | head -1)
check "the strip is up" test -n "$WIN"

# --- tool tips, while another application is active
e2e_open_other_window 300x100+300+500 "another application"
xdotool windowactivate --sync "$E2E_OTHER_WIN" 2>/dev/null
sleep 0.3
hover 240 2
SHORT=$(other_window_of "${PID:-0}" "${WIN:-0}")
check "resting on a line of an inactive strip brings up a tool tip" test -n "$SHORT"
shot "$E2E_OUT/strip-tooltip-short.png"
hover 509 2
LONG=$(other_window_of "${PID:-0}" "${WIN:-0}")
shot "$E2E_OUT/strip-tooltip-long.png"
# "One" and "Shopping list for the weekend": the tip is as wide as the line's description.
check "... showing that line's description" wider_than "$(echo "$LONG" | awk '{print $2}')" \
    "$((3 * $(echo "${SHORT:-0 0}" | awk '{print $2}')))"
hover 103 2
check "the configuration square has its tool tip too" test -n "$(other_window_of "${PID:-0}" "${WIN:-0}")"
kill "$E2E_OTHER_PID" 2>/dev/null

# --- Ctrl/Alt+digit as xdotool sends it: the modifier is let go before the digit, with no pause
xdotool windowactivate --sync "$WIN" 2>/dev/null
sleep 0.3
xdotool key 1
sleep 0.5
check "1 on the focused strip opens the first note" e2e_height_at_least "$WIN" 300
# After each switch a word is typed: it shows which note the editor holds.
for step in alt+2:two ctrl+3:three alt+1:one ctrl+2:two; do
    xdotool key "${step%%:*}"
    sleep 0.6
    xdotool type --delay 20 " ${step##*:}"
    sleep 0.3
done
xdotool key Escape
sleep 0.5
check "each switch landed on its note, and no digit was typed (one)" e2e_file_has "$DIR/one.txt" '^ oneAlpha$'
check "... (two)" e2e_file_has "$DIR/two.txt" '^ two twoBravo$'
check "... (three)" e2e_file_has "$DIR/three.txt" '^ threeCharlie$'
shot "$E2E_OUT/strip-keys.png"

e2e_quit_all "$DIR"
e2e_finish
