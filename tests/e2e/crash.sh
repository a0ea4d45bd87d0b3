#!/usr/bin/env bash
# End-to-end checks of encrypted notes across a run that is killed while they are decrypted, and of
# archive mode with the stand-in archiver: what is on disk after the kill, what the next start
# tells the user and does, and that the note's words come back whole through the program's own
# decryption.
# Usage: tests/e2e/crash.sh path/to/quillet
# Each check prints "ok" or "FAIL"; the script exits non-zero when any check failed.
set -u

BIN=$(readlink -f "${1:?usage: crash.sh path/to/quillet}")
HERE=$(cd "$(dirname "$0")" && pwd)
FAKE_RAR=$(cd "$HERE/../fixtures/fake-rar" && pwd)
# shellcheck source=lib.sh
source "$HERE/lib.sh"

PASSWORD='pass 1'
WORDS='my secret words'
# Typed into the editor before the kill; unusual enough never to be found anywhere by chance.
TYPED='qzxcrashtypedqzx'

# Prints the id of a visible "Quillet" window (message box or password prompt) of process $1 other
# than $2, once there is one (up to 10 s).
wait_box() {
    local win
    for _ in $(seq 100); do
        win=$(xdotool search --all --onlyvisible --pid "$1" --name '^Quillet$' 2>/dev/null | grep -vx "${2:-none}" | head -1)
        [ -n "$win" ] && { echo "$win"; return 0; }
        sleep 0.1
    done
    return 1
}

# Types $2 into the "Quillet" window $1 and confirms it.
answer() {
    xdotool windowactivate --sync "$1" 2>/dev/null
    [ -n "$2" ] && xdotool type --delay 30 "$2"
    xdotool key Return
}

# Waits for a password prompt of process $1 and answers it with $2.
answer_prompt() {
    local prompt
    prompt=$(wait_box "$1") || { echo "     no prompt came up"; return 1; }
    answer "$prompt" "$2"
    wait_gone "$prompt"
}

# Waits up to 5 s for window $1 to be gone.
wait_gone() {
    for _ in $(seq 50); do
        xdotool search --all --onlyvisible --name '^Quillet$' 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.1
    done
    return 1
}

# Number of visible "Quillet" windows of process $1.
boxes_of() {
    xdotool search --all --onlyvisible --pid "$1" --name '^Quillet$' 2>/dev/null | wc -l
}

# Waits up to 5 s until process $1 has no "Quillet" window up.
wait_no_box() {
    for _ in $(seq 50); do
        [ "$(boxes_of "$1")" -eq 0 ] && return 0
        sleep 0.1
    done
    echo "     $(boxes_of "$1") box(es) still up"
    return 1
}

# Waits up to 3 s for window $1 to be at least $2 tall (the editor out) or, with "-", no taller
# than $3 (back to a line).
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

# Waits up to 5 s for file $1 to hold $2.
wait_file_has() {
    for _ in $(seq 50); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    e2e_file_has "$1" "$2"
}

# Waits up to 5 s for path $1 to exist (or, with "!" as $2, to be gone).
wait_path() {
    for _ in $(seq 50); do
        if [ "${2:-}" = '!' ]; then [ ! -e "$1" ] && return 0; else [ -e "$1" ] && return 0; fi
        sleep 0.1
    done
    echo "     files: $(find "$(dirname "$1")" -mindepth 1 -maxdepth 1 -printf '%f ')"
    return 1
}

# Folder $1 holds note $2 only encrypted: $2.enc, and nothing else named after the note that is
# not encrypted (its backup is $2.enc.bak).
only_encrypted() {
    local f plain=""
    for f in "$1/$2"*; do
        case $f in *.enc | *.enc.bak) ;; *) [ -e "$f" ] && plain="$plain $f" ;; esac
    done
    [ -f "$1/$2.enc" ] && [ -z "$plain" ] && return 0
    echo "     files: $(find "$1" -mindepth 1 -maxdepth 1 -printf '%f ')"
    return 1
}

# Nothing in folder $1 (notes, backups, configuration, log, output) holds $2 in the clear.
nowhere_in_clear() {
    ! grep -rqa "$2" "$1" || { echo "     found in: $(grep -rla "$2" "$1" | tr '\n' ' ')"; return 1; }
}

# Quillet.cfg in folder $1 records tab $2 as the encrypted file $3 of type "enc".
cfg_marks_encrypted() {
    tr -d '\r' <"$1/Quillet.cfg" | awk -F'\t' -v tab="Tab:$2" -v path="$3" '
        $1 == tab && $3 == path && $5 == "enc" { found = 1 } END { exit !found }' && return 0
    echo "     tabs: $(grep -a '^Tab:' "$1/Quillet.cfg" | tr '\t\r\n' '|  ')"
    return 1
}

mode_is() {
    local got
    got=$(stat -c %a "$1" 2>/dev/null)
    [ "$got" = "$2" ] || { echo "     $1 has mode ${got:-(missing)}"; return 1; }
}

# Says how process $1 ended and what it wrote to stderr in folder $2, when it is gone.
alive() {
    kill -0 "$1" 2>/dev/null && return 0
    echo "     process $1 is gone"
    sed 's/^/     stderr: /' "$2/stderr.txt" 2>/dev/null | tail -20
    return 1
}

e2e_start_display

# --- a note encrypted from the command menu, opened, typed into, and the run killed -9
DIR=$(e2e_install "$BIN")
printf '%s' "$WORDS" >"$DIR/s.txt"
printf 'Position=Top\r\nLine Size=90\r\nTab:Secret\t1\ts.txt\t0\ttxt\t255-255-192\t0-0-0\t0\t0\r\n' >"$DIR/Quillet.cfg"
e2e_launch "$DIR"
WIN=$(e2e_wait_window)
PID=$(pgrep -f "$DIR/quillet" | head -1)
check "kill: the strip is up" test -n "$WIN"
xdotool mousemove 500 2 mousedown 3 mouseup 3
wait_height "$WIN" 300 >/dev/null
xdotool mousemove 500 200 key F10
sleep 0.4
xdotool key n
sleep 0.3
xdotool key Return
answer_prompt "$PID" "$PASSWORD"
answer_prompt "$PID" "$PASSWORD"
wait_no_box "$PID" >/dev/null
wait_height "$WIN" - 10 >/dev/null
# The password is known now, so the note opens without a prompt, in the clear.
xdotool mousemove 500 2 mousedown 3 mouseup 3
check "kill: the marked note opens without asking again" wait_height "$WIN" 300
check "kill: ... no password prompt" test "$(boxes_of "$PID")" -eq 0
xdotool mousemove 500 200
xdotool type --delay 30 "$TYPED"
sleep 0.3
xdotool key Escape
wait_height "$WIN" - 10 >/dev/null
check "kill: what was typed is saved to the decrypted note" wait_file_has "$DIR/s.txt" "$TYPED"
shot "$E2E_OUT/crash-before-kill.png"
kill -9 "$PID"
check "kill: the process ends on SIGKILL" e2e_wait_exit "$PID" 5
check "kill: the note is left decrypted, with the old words" e2e_file_has "$DIR/s.txt" "$WORDS"
check "kill: ... and what was typed" e2e_file_has "$DIR/s.txt" "$TYPED"
check "kill: Quillet.cfg still marks the note encrypted (s.txt.enc, type enc)" cfg_marks_encrypted "$DIR" Secret s.txt.enc

# --- the next start names the note, asks for the password and encrypts it at once
e2e_launch "$DIR"
WIN=$(e2e_wait_window)
PID=$(pgrep -f "$DIR/quillet" | head -1)
check "restart: the strip is up" test -n "$WIN"
BOX=$(wait_box "$PID")
check "restart: a box comes up by itself" test -n "$BOX"
shot "$E2E_OUT/crash-restart-box.png"
check "restart: ... and nothing is encrypted before the password is given" test -f "$DIR/s.txt" -a ! -e "$DIR/s.txt.enc"
# An empty answer to the password prompt would end it with no further question; only a message box
# is followed by the prompt.
answer "$BOX" ""
wait_gone "$BOX"
PROMPT=$(wait_box "$PID" "$BOX")
check "restart: after the box is dismissed the password is asked" test -n "$PROMPT"
shot "$E2E_OUT/crash-restart-prompt.png"
answer "$PROMPT" "$PASSWORD"
check "restart: the plain note is gone" wait_path "$DIR/s.txt" '!'
check "restart: the note is encrypted again" wait_path "$DIR/s.txt.enc"
wait_no_box "$PID" >/dev/null
check "restart: the instance is alive" alive "$PID" "$DIR"
check "restart: only the encrypted note is left, no plain s.txt.bak" only_encrypted "$DIR" s.txt
check "restart: ... and no file holds the note's words in the clear" nowhere_in_clear "$DIR" "$WORDS"
check "restart: ... nor what was typed" nowhere_in_clear "$DIR" "$TYPED"
check "restart: s.txt.enc is for its owner alone (600)" mode_is "$DIR/s.txt.enc" 600
check "restart: Quillet.cfg is for its owner alone (600)" mode_is "$DIR/Quillet.cfg" 600
check "restart: Quillet.cfg still marks the note encrypted" cfg_marks_encrypted "$DIR" Secret s.txt.enc

# The words typed before the kill come back through the program's own decryption.
xdotool mousemove 500 2 mousedown 3 mouseup 3
answer_prompt "$PID" "$PASSWORD"
check "reopen: the note is decrypted with what was typed before the kill" wait_file_has "$DIR/s.txt" "$TYPED"
check "reopen: ... and the words it had" e2e_file_has "$DIR/s.txt" "$WORDS"
check "reopen: ... and the editor is out on it" wait_height "$WIN" 300
shot "$E2E_OUT/crash-reopen.png"
e2e_quit_all "$DIR"
check "reopen: after quitting the note exists only encrypted" only_encrypted "$DIR" s.txt
check "reopen: ... and no file holds its words in the clear" nowhere_in_clear "$DIR" "$WORDS"
check "reopen: ... nor what was typed" nowhere_in_clear "$DIR" "$TYPED"
check "reopen: s.txt.enc is for its owner alone (600)" mode_is "$DIR/s.txt.enc" 600
check "reopen: Quillet.cfg is for its owner alone (600)" mode_is "$DIR/Quillet.cfg" 600

# --- archive mode: the stand-in archiver keeps the note, a wrong password leaves the archive alone
export PATH="$FAKE_RAR:$PATH"
DIR=$(e2e_install "$BIN")
printf '%s' "$WORDS" >"$DIR/notes.txt"
printf 'Position=Top\r\nLine Size=90\r\nEncrypt with Rar=True\r\nTab:Notes\t1\tnotes.txt\t0\ttxt\t255-255-192\t0-0-0\t0\t0\r\n' >"$DIR/Quillet.cfg"
e2e_launch "$DIR"
WIN=$(e2e_wait_window)
PID=$(pgrep -f "$DIR/quillet" | head -1)
check "archive: the strip is up" test -n "$WIN"
xdotool mousemove 500 2 mousedown 3 mouseup 3
wait_height "$WIN" 300 >/dev/null
xdotool mousemove 500 200 key F10
sleep 0.4
xdotool key n
sleep 0.3
xdotool key Return
answer_prompt "$PID" "$PASSWORD"
answer_prompt "$PID" "$PASSWORD"
wait_no_box "$PID" >/dev/null
e2e_quit_all "$DIR"
check "archive: after quitting the note is an archive made by the archiver" test "$(head -1 "$DIR/notes.txt.enc" 2>/dev/null)" = 'QUILLET-FAKE-RAR 1'
check "archive: ... and the plain note is gone" only_encrypted "$DIR" notes.txt
check "archive: Quillet.cfg marks the note encrypted" cfg_marks_encrypted "$DIR" Notes notes.txt.enc
check "archive: Quillet.cfg keeps archive mode" grep -qa '^Encrypt with Rar=True' "$DIR/Quillet.cfg"
cp "$DIR/notes.txt.enc" "$E2E_TMP/notes.archive"

e2e_launch "$DIR"
WIN=$(e2e_wait_window)
PID=$(pgrep -f "$DIR/quillet" | head -1)
check "archive restart: the strip is up" test -n "$WIN"
xdotool mousemove 500 2 mousedown 3 mouseup 3
PROMPT=$(wait_box "$PID")
check "archive restart: opening the note asks for the password" test -n "$PROMPT"
answer "$PROMPT" 'pass 2'
wait_gone "$PROMPT"
# A wrong password is refused with a box; the archive must be untouched whatever answers it.
BOX=$(wait_box "$PID" "$PROMPT")
check "archive restart: a wrong password brings a box" test -n "$BOX"
shot "$E2E_OUT/archive-wrong.png"
check "archive restart: ... the archive is untouched" cmp "$DIR/notes.txt.enc" "$E2E_TMP/notes.archive"
check "archive restart: ... and no notes.txt appears" test ! -e "$DIR/notes.txt"
[ -n "$BOX" ] && answer "$BOX" ""
wait_no_box "$PID" >/dev/null
check "archive restart: after the box the archive is still untouched" cmp "$DIR/notes.txt.enc" "$E2E_TMP/notes.archive"
check "archive restart: ... and still no notes.txt" test ! -e "$DIR/notes.txt"
xdotool mousemove 500 2 mousedown 3 mouseup 3
answer_prompt "$PID" "$PASSWORD"
check "archive restart: the right password brings the note back" wait_file_has "$DIR/notes.txt" "$WORDS"
check "archive restart: ... and the archive is removed" wait_path "$DIR/notes.txt.enc" '!'
check "archive restart: ... and the editor is out on it" wait_height "$WIN" 300
shot "$E2E_OUT/archive-open.png"
check "archive restart: the instance is alive" alive "$PID" "$DIR"
e2e_quit_all "$DIR"
check "archive restart: after quitting only the archive is left" only_encrypted "$DIR" notes.txt
check "archive restart: ... and it is an archive again" test "$(head -1 "$DIR/notes.txt.enc" 2>/dev/null)" = 'QUILLET-FAKE-RAR 1'

e2e_finish
