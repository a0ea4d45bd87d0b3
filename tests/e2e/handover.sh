#!/usr/bin/env bash
# End-to-end checks of what reaches a running Quillet from outside while its note is encrypted: a
# second launch that slides the editor out on it, a second launch that quits it, and the hotkey
# pressed while the password is being asked; and a "/quit" from a console without a display.
# Usage: tests/e2e/handover.sh path/to/quillet
# Each check prints "ok" or "FAIL"; the script exits non-zero when any check failed.
set -u

BIN=$(readlink -f "${1:?usage: handover.sh path/to/quillet}")
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$HERE/lib.sh"

PASSWORD='pass 1'
WORDS='my secret words'
# Typed into the editor after the prompt; unusual enough never to be found in the binary by chance.
TYPED='qzxhandoverqzx'

# Types a password into the prompt that process $1 has up, and confirms it.
answer_prompt() {
    local prompt
    prompt=$(e2e_wait_titled "$1" '^Quillet$') || { echo "     no prompt came up"; return 1; }
    xdotool windowactivate --sync "$prompt" 2>/dev/null
    xdotool type --delay 30 "$2"
    xdotool key Return
}

# Number of visible windows titled "Quillet" (the password prompt) of process $1.
prompts_of() {
    xdotool search --all --onlyvisible --pid "$1" --name '^Quillet$' 2>/dev/null | wc -l
}

count_is() {
    [ "$1" -eq "$2" ] || { echo "     counted $1, expected $2"; return 1; }
}

# True while process $1 runs; once it is gone, says how it ended and what it wrote to stderr in $2.
alive() {
    kill -0 "$1" 2>/dev/null && return 0
    local status=0
    wait "$1" 2>/dev/null || status=$?
    echo "     process $1 is gone, exit status $status$([ "$status" -gt 128 ] && echo " (signal $((status - 128)))")"
    sed 's/^/     stderr: /' "$2/stderr.txt" 2>/dev/null | tail -20
    return 1
}

# Waits up to 5 s for file $1 to hold $2.
wait_file_has() {
    for _ in $(seq 50); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    e2e_file_has "$1" "$2"
}

# Waits up to 3 s for window $1 to be taller than $2 (the editor out) or, with "-", no taller
# than $2 (back to a line).
wait_height() {
    local h
    for _ in $(seq 30); do
        h=$(e2e_geometry "$1" | awk '{print $4}')
        if [ "$2" = - ]; then [ "${h:-0}" -le "$3" ] && return 0; else [ "${h:-0}" -ge "$2" ] && return 0; fi
        sleep 0.1
    done
    echo "     height is $h"
    return 1
}

# Folder $1 holds the note only encrypted: s.txt.enc, and nothing else named after the note that
# is not encrypted (its backup is s.txt.enc.bak).
only_encrypted() {
    local f plain=""
    for f in "$1"/s.txt*; do
        case $f in *.enc | *.enc.bak) ;; *) [ -e "$f" ] && plain="$plain $f" ;; esac
    done
    [ -f "$1/s.txt.enc" ] && [ -z "$plain" ] && return 0
    echo "     files: $(find "$1" -mindepth 1 -printf '%f ')"
    return 1
}

# Nothing in folder $1 (notes, backups, configuration, log, output) holds $2 in the clear.
nowhere_in_clear() {
    ! grep -rqa "$2" "$1" || { echo "     found in: $(grep -rla "$2" "$1" | tr '\n' ' ')"; return 1; }
}

# Types a word into the editor of window $1 and hides it with Escape; true when the word reached
# the decrypted note in folder $2.
typing_reaches_note() {
    xdotool type --delay 30 "$TYPED"
    sleep 0.3
    xdotool key Escape
    wait_height "$1" - 10 >/dev/null
    wait_file_has "$2/s.txt" "$TYPED" && return 0
    echo "     keyboard focus is on $(xdotool getwindowfocus 2>/dev/null), the strip is $1"
    return 1
}

# A fresh install whose only tab is the encrypted note made in $SOURCE, with hotkey K.
encrypted_install() {
    local dir
    dir=$(e2e_install "$BIN")
    cp "$SOURCE/s.txt.enc" "$SOURCE/Quillet.cfg" "$dir/"
    echo "$dir"
}

e2e_start_display

# --- the encrypted note, made as a user makes it: Encryption > Encrypted from the command menu
DIR=$(e2e_install "$BIN")
printf '%s' "$WORDS" >"$DIR/s.txt"
printf 'Position=Top\r\nHotkey=K\r\nLine Size=90\r\nTab:Secret\t1\ts.txt\t0\ttxt\t255-255-192\t0-0-0\t0\t0\r\n' >"$DIR/Quillet.cfg"
e2e_launch "$DIR"
WIN=$(e2e_wait_window)
PID=$(pgrep -f "$DIR/quillet" | head -1)
check "setup: the strip is up" test -n "$WIN"
xdotool mousemove 500 2 mousedown 3 mouseup 3
wait_height "$WIN" 300 >/dev/null
xdotool mousemove 500 200 key F10
sleep 0.4
xdotool key n
sleep 0.3
xdotool key Return
answer_prompt "$PID" "$PASSWORD"
sleep 0.5
answer_prompt "$PID" "$PASSWORD"
sleep 0.5
e2e_quit_all "$DIR"
check "setup: after quitting the note exists only encrypted" only_encrypted "$DIR"
SOURCE=$E2E_TMP/source
mkdir -p "$SOURCE" && cp "$DIR/s.txt.enc" "$DIR/Quillet.cfg" "$SOURCE/"

# --- a second launch slides the editor out on the last note, which is encrypted: the password is
# asked, and answering it opens the note in the running instance
e2e_launch "$DIR"
WIN=$(e2e_wait_window)
PID=$(pgrep -f "$DIR/quillet" | head -1)
check "second launch: the strip is up, no password asked yet" count_is "$(prompts_of "${PID:-0}")" 0
(cd "$DIR" && "$DIR/quillet" >/dev/null 2>&1) &
SECOND=$!
check "second launch: it ends by itself" e2e_wait_exit "$SECOND" 5
PROMPT=$(e2e_wait_titled "$PID" '^Quillet$')
check "second launch: the running instance asks for the password" test -n "$PROMPT"
shot "$E2E_OUT/handover-prompt.png"
answer_prompt "$PID" "$PASSWORD"
sleep 1
check "second launch: the running instance is alive a second after the password" alive "$PID" "$DIR"
check "second launch: the note is decrypted" wait_file_has "$DIR/s.txt" "$WORDS"
check "second launch: ... and the editor is out on it" wait_height "$WIN" 300
shot "$E2E_OUT/handover-open.png"
check "second launch: the editor has the keyboard, what is typed reaches the note" typing_reaches_note "$WIN" "$DIR"
check "second launch: still one instance" test "$(pgrep -f "$DIR/quillet" | wc -l)" -eq 1
e2e_quit_all "$DIR"
check "second launch: after quitting the note exists only encrypted" only_encrypted "$DIR"
check "second launch: ... and no file holds its words in the clear" nowhere_in_clear "$DIR" "$WORDS"
check "second launch: ... nor what was typed" nowhere_in_clear "$DIR" "$TYPED"

# --- "quillet /quit" from a second launch ends the instance without asking for the password of
# its last note
DIR=$(encrypted_install)
e2e_launch "$DIR"
WIN=$(e2e_wait_window)
PID=$(pgrep -f "$DIR/quillet" | head -1)
check "/quit: the strip is up" test -n "$WIN"
(cd "$DIR" && "$DIR/quillet" /quit >/dev/null 2>&1) &
SECOND=$!
PROMPTS=0
ENDED=1
# Watched about every tenth of a second for 2 s: a prompt that comes and goes still counts. Any
# process's prompt, the second launch's too.
DEADLINE=$(($(date +%s%N) + 2000000000))
while [ "$(date +%s%N)" -lt "$DEADLINE" ]; do
    n=$(xdotool search --all --onlyvisible --name '^Quillet$' 2>/dev/null | wc -l)
    [ "$n" -gt 0 ] && { PROMPTS=$n; shot "$E2E_OUT/quit-prompt.png"; }
    kill -0 "$PID" 2>/dev/null || { ENDED=0; break; }
    sleep 0.1
done
check "/quit: the running instance ends within 2 s" test "$ENDED" -eq 0
check "/quit: no password prompt came up" count_is "$PROMPTS" 0
check "/quit: the second launch ends too" e2e_wait_exit "$SECOND" 5
check "/quit: the note is left only encrypted" only_encrypted "$DIR"
check "/quit: ... exactly as it was" cmp "$DIR/s.txt.enc" "$SOURCE/s.txt.enc"
pkill -f "$DIR/quillet" 2>/dev/null

# --- Super+K pressed twice while the password is asked: one prompt, and the note opens after it
DIR=$(encrypted_install)
e2e_launch "$DIR"
WIN=$(e2e_wait_window)
PID=$(pgrep -f "$DIR/quillet" | head -1)
check "hotkey: the strip is up" test -n "$WIN"
xdotool mousemove 500 2 mousedown 3 mouseup 3
PROMPT=$(e2e_wait_titled "$PID" '^Quillet$')
check "hotkey: a press on the encrypted tab asks for the password" test -n "$PROMPT"
xdotool mousemove 500 600
xdotool key super+k
sleep 0.5
xdotool key super+k
sleep 0.5
shot "$E2E_OUT/hotkey-prompt.png"
check "hotkey: one password prompt after Super+K twice" count_is "$(prompts_of "$PID")" 1
answer_prompt "$PID" "$PASSWORD"
check "hotkey: the note is decrypted" wait_file_has "$DIR/s.txt" "$WORDS"
check "hotkey: ... and the editor is out on it" wait_height "$WIN" 300
sleep 1
check "hotkey: no second prompt comes up after" count_is "$(prompts_of "$PID")" 0
check "hotkey: the instance is alive" alive "$PID" "$DIR"
shot "$E2E_OUT/hotkey-open.png"
check "hotkey: the editor has the keyboard, what is typed reaches the note" typing_reaches_note "$WIN" "$DIR"
e2e_quit_all "$DIR"
check "hotkey: after quitting the note exists only encrypted" only_encrypted "$DIR"
check "hotkey: ... and no file holds its words in the clear" nowhere_in_clear "$DIR" "$WORDS"
check "hotkey: ... nor what was typed" nowhere_in_clear "$DIR" "$TYPED"

# --- "quillet /quit" typed in a console with no display at all still reaches the instance running
# on the desktop: the second launch asks the link before it looks for a display
DIR=$(e2e_install "$BIN")
printf 'plain words' >"$DIR/p.txt"
printf 'Position=Top\r\nTab:Plain\t1\tp.txt\t0\ttxt\t255-255-192\t0-0-0\t0\t0\r\n' >"$DIR/Quillet.cfg"
e2e_launch "$DIR"
WIN=$(e2e_wait_window)
PID=$(pgrep -f "$DIR/quillet" | head -1)
check "console /quit: the strip is up" test -n "$WIN"
CONSOLE_STATUS=0
(cd "$DIR" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$DIR/quillet" /quit >"$DIR/console.txt" 2>&1) ||
    CONSOLE_STATUS=$?
check "console /quit: the launch without a display succeeds" test "$CONSOLE_STATUS" -eq 0
check "console /quit: ... and says nothing about a display" test ! -s "$DIR/console.txt"
check "console /quit: the running instance ends" e2e_wait_exit "${PID:-0}" 3
pkill -f "$DIR/quillet" 2>/dev/null

e2e_finish
