#!/usr/bin/env bash
# End-to-end check of an encrypted note, as a user goes through it: turn encryption on from the
# command menu, quit (the note is encrypted on disk), start again, mistype the password, type it
# right and read the note.
# Usage: tests/e2e/crypto.sh path/to/quillet
# Each check prints "ok" or "FAIL"; the script exits non-zero when any check failed.
set -u

BIN=$(readlink -f "${1:?usage: crypto.sh path/to/quillet}")
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$HERE/lib.sh"

# Types a password into the prompt that process $1 has up, and confirms it.
answer_prompt() {
    local prompt
    prompt=$(e2e_wait_titled "$1" '^Quillet$') || return 1
    xdotool windowactivate --sync "$prompt" 2>/dev/null
    xdotool type --delay 30 "$2"
    xdotool key Return
    sleep 0.5
}

e2e_start_display

DIR=$(e2e_install "$BIN")
printf 'my secret words' >"$DIR/s.txt"
printf 'Position=Top\r\nLine Size=90\r\nTab:Secret\t1\ts.txt\t0\ttxt\t255-255-192\t0-0-0\t0\t0\r\n' >"$DIR/Quillet.cfg"
e2e_launch "$DIR"
WIN=$(e2e_wait_window)
PID=$(pgrep -f "$DIR/quillet" | head -1)
check "crypto: the strip is up" test -n "$WIN"

# Open the note, then Encryption > Encrypted from the command menu; a first password is asked twice.
xdotool mousemove 500 2 mousedown 3 mouseup 3
sleep 0.5
xdotool mousemove 500 200 key F10
sleep 0.4
xdotool key n
sleep 0.3
xdotool key Return
answer_prompt "$PID" 'pass 1'
answer_prompt "$PID" 'pass 1'
e2e_quit_all "$DIR"
check "crypto: after quitting the note exists only encrypted" test -f "$DIR/s.txt.enc" -a ! -e "$DIR/s.txt"
check "crypto: ... and neither it nor a backup holds the words" bash -c "! grep -rqa 'secret words' '$DIR'"
check "crypto: the configuration keeps a one-way check of the password" grep -qa '^Password check=pbkdf2-sha256\$' "$DIR/Quillet.cfg"
check "crypto: ... and nothing the password could be read back from" bash -c "! grep -qa -e '^Password=' -e 'pass 1' '$DIR/Quillet.cfg'"

# Start again: a wrong password opens nothing, the right one opens the note.
e2e_launch "$DIR"
WIN=$(e2e_wait_window)
PID=$(pgrep -f "$DIR/quillet" | head -1)
xdotool mousemove 500 2 mousedown 3 mouseup 3
sleep 0.5
answer_prompt "$PID" 'pass 2'
check "crypto: a wrong password is refused" test -f "$DIR/s.txt.enc" -a ! -e "$DIR/s.txt"
check "crypto: ... and the attempt is logged without what was typed" bash -c "test -s '$DIR/Quillet.log' && ! grep -q 'pass 2' '$DIR/Quillet.log'"
# The "Wrong Password!" box is up; Return closes it.
xdotool key Return
sleep 0.5
xdotool mousemove 500 2 mousedown 3 mouseup 3
sleep 0.5
answer_prompt "$PID" 'pass 1'
sleep 0.5
check "crypto: the right password decrypts the note" e2e_file_has "$DIR/s.txt" "my secret words"
check "crypto: ... and the editor shows it" e2e_height_at_least "$WIN" 300
shot "$E2E_OUT/crypto-open.png"
e2e_quit_all "$DIR"
check "crypto: quitting encrypts it again" test -f "$DIR/s.txt.enc" -a ! -e "$DIR/s.txt"

e2e_finish
