#!/usr/bin/env bash
# End-to-end check of the tray icon in a real system tray (trayer, an XEmbed tray host from Debian):
# the icon registers there, a click on it brings up the editor, its menu opens a note, Quit in it
# asks "Really quit?" and only Yes ends the program.
# Usage: tests/e2e/tray.sh path/to/quillet
# Each check prints "ok" or "FAIL"; the script exits non-zero when any check failed.
set -u

BIN=$(readlink -f "${1:?usage: tray.sh path/to/quillet}")
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$HERE/lib.sh"

# The id of the tray's own panel window once it is up.
tray_panel() {
    local win
    for _ in $(seq 50); do
        # trayer's panel is the window of class "panel" (the only one on this private display).
        win=$(xdotool search --onlyvisible --classname '^panel$' 2>/dev/null | head -1)
        [ -n "$win" ] && { echo "$win"; return 0; }
        sleep 0.1
    done
    return 1
}

# The window of process $1 that the tray holds, once there is one: Quillet's icon, embedded.
embedded_icon() {
    local tree win
    [ -n "$2" ] || return 1
    for _ in $(seq 100); do
        tree=$(xwininfo -id "$2" -tree 2>/dev/null | grep -o '0x[0-9a-f]*' | tail -n +2)
        for win in $(xdotool search --pid "$1" 2>/dev/null); do
            if grep -qix "$(printf '0x%x' "$win")" <<<"$tree"; then
                echo "$win"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# A popup menu of process $1 is on screen; prints its id. Qt's menus are override-redirect windows,
# as is the icon itself ($ICON) inside the tray.
popup_menu() {
    local win
    for _ in $(seq 50); do
        for win in $(xdotool search --all --onlyvisible --pid "$1" 2>/dev/null); do
            [ "$win" = "${ICON:-}" ] && continue
            if xwininfo -id "$win" 2>/dev/null | grep -q 'Override Redirect State: yes'; then
                echo "$win"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

no_popup_menu() {
    local win
    for _ in $(seq 30); do
        win=""
        for win in $(xdotool search --all --onlyvisible --pid "$1" 2>/dev/null); do
            [ "$win" != "${ICON:-}" ] && xwininfo -id "$win" 2>/dev/null | grep -q 'Override Redirect State: yes' && break
            win=""
        done
        [ -z "$win" ] && return 0
        sleep 0.1
    done
    return 1
}

# Presses button $2 over the middle of window $1.
click_middle() {
    local x y w h
    read -r x y w h <<<"$(e2e_geometry "$1")"
    # Not --sync: with the pointer already there, xdotool waits for a motion that never comes.
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) sleep 0.2 click "$2"
}

e2e_width_at_least() {
    local w
    for _ in $(seq 30); do
        w=$(e2e_geometry "$1" | awk '{print $3}')
        [ "${w:-0}" -ge "$2" ] && return 0
        sleep 0.1
    done
    echo "     width is $w"
    return 1
}

e2e_width_at_most() {
    local w
    w=$(e2e_geometry "$1" | awk '{print $3}')
    [ "${w:-0}" -le "$2" ] || { echo "     width is $w"; return 1; }
}

# Some pixel of window $1 on screen has the red of the icon's first strip line.
icon_coloured() {
    local x y w h
    read -r x y w h <<<"$(e2e_geometry "$1")"
    import -window root -crop "${w}x${h}+${x}+${y}" -depth 8 txt:- 2>/dev/null |
        sed -n 's/^[0-9]*,[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
        awk '$1 > 180 && $2 < 120 && $3 < 110 { found = 1 } END { exit !found }' ||
        { echo "     no red in the icon's ${w}x${h} at $x,$y"; return 1; }
}

e2e_start_display
start_tray() {
    trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true \
        >>"$E2E_TMP/trayer.log" 2>&1 &
    TRAY_PID=$!
    E2E_PIDS+=($TRAY_PID)
}
start_tray
PANEL=$(tray_panel)
check "the tray is up" test -n "$PANEL"

DIR=$(e2e_install "$BIN")
printf 'Position=Left\r\nScreen coverage (%%)=50\r\nEdit with mouse button:2\r\nLine Size=90\r\nTab:Shopping\t1\t%s/shopping.txt\t0\ttxt\t255-0-0\t0-0-0\t0\t0\r\nTab:Diary\t1\t%s/diary.txt\t0\ttxt\t0-0-255\t0-0-0\t0\t0\r\n' \
    "$DIR" "$DIR" >"$DIR/Quillet.cfg"
printf 'shopping note' >"$DIR/shopping.txt"
printf 'diary note' >"$DIR/diary.txt"
e2e_launch "$DIR"
STRIP=$(e2e_wait_window)
PID=$(pgrep -f "$DIR/quillet" | head -1)
check "the strip is up" test -n "$STRIP"
ICON=$(embedded_icon "${PID:-0}" "${PANEL:-0}")
check "Quillet's icon is embedded in the tray" test -n "$ICON"
shot "$E2E_OUT/tray-icon.png"
check "the icon is drawn in its colours" icon_coloured "${ICON:-0}"

# A left click on the icon: the editor on the last requested note (the first, after a start).
click_middle "${ICON:-0}" 1
check "a click on the icon brings up the editor" e2e_width_at_least "${STRIP:-0}" 300
check "the editor has the keyboard" e2e_focus_is "${STRIP:-0}"
shot "$E2E_OUT/tray-click.png"
xdotool key --clearmodifiers Escape
sleep 0.5

# The menu: the second note by its description.
click_middle "${ICON:-0}" 3
MENU=$(popup_menu "${PID:-0}")
check "a right click opens the icon's menu" test -n "$MENU"
shot "$E2E_OUT/tray-menu.png"
xdotool key --clearmodifiers Down Down Return
check "the menu closes" no_popup_menu "${PID:-0}"
check "choosing Diary brings up the editor" e2e_width_at_least "${STRIP:-0}" 300
xdotool type --delay 50 'typed '
xdotool key --clearmodifiers Escape
sleep 0.5
check "what was typed went into the diary note" e2e_file_has "$DIR/diary.txt" "typed diary note"

# Configure opens the dialog F4 opens; while it is open a note chosen in the menu is not opened
# under it, and a click on the icon brings the dialog up instead of the editor.
click_middle "${ICON:-0}" 3
popup_menu "${PID:-0}" >/dev/null
xdotool key --clearmodifiers Down Down Down Return
CONFIG=$(e2e_wait_titled "${PID:-0}" '^Add/Edit items')
check "Configure in the menu opens the configuration dialog" test -n "$CONFIG"
has_window_icon() {
    # Qt sets the application's icon on every window as _NET_WM_ICON; xprop prints each size.
    xprop -id "$1" _NET_WM_ICON 2>/dev/null | grep -q 'Icon ([1-9][0-9]* x [1-9]' ||
        { echo "     $(xprop -id "$1" _NET_WM_ICON 2>&1 | head -c 120)"; return 1; }
}
check "the dialog carries Quillet's icon" has_window_icon "${CONFIG:-0}"
check "so does the strip" has_window_icon "${STRIP:-0}"
click_middle "${ICON:-0}" 3
popup_menu "${PID:-0}" >/dev/null
xdotool key --clearmodifiers Down Return
sleep 0.5
check "a note chosen while the dialog is open stays closed" e2e_width_at_most "${STRIP:-0}" 10
e2e_open_other_window 300x100+400+300 "another program"
xdotool windowactivate --sync "${E2E_OTHER_WIN:-0}" 2>/dev/null
check "another program has the keyboard" e2e_focus_is "${E2E_OTHER_WIN:-0}"
click_middle "${ICON:-0}" 1
check "a click on the icon brings the dialog to the keyboard instead" e2e_focus_is "${CONFIG:-0}"
check "and leaves the editor closed" e2e_width_at_most "${STRIP:-0}" 10
shot "$E2E_OUT/tray-config-open.png"
kill "$E2E_OTHER_PID" 2>/dev/null
xdotool windowactivate --sync "${CONFIG:-0}" key --clearmodifiers Escape
sleep 0.5

# Quit from the menu asks first; No keeps the program, Yes ends it.
quit_from_menu() {
    click_middle "${ICON:-0}" 3
    popup_menu "${PID:-0}" >/dev/null || return 1
    # Up from no item goes to the last one: Quit.
    xdotool key --clearmodifiers Up Return
    e2e_wait_titled "${PID:-0}" '^quillet$'
}
BOX=$(quit_from_menu)
check "Quit in the menu asks \"Really quit?\"" test -n "$BOX"
shot "$E2E_OUT/tray-quit-question.png"
xdotool windowactivate --sync "${BOX:-0}" key --clearmodifiers Escape
sleep 0.5
check "No keeps Quillet running" kill -0 "${PID:-0}"
BOX=$(quit_from_menu)
xdotool windowactivate --sync "${BOX:-0}" key --clearmodifiers Return
check "Yes ends Quillet" e2e_wait_exit "${PID:-0}" 5

# A panel that comes up after Quillet, as one started with the same session may: the icon follows
# within Quillet's next look for a tray (every 5 s).
kill "$TRAY_PID"
for _ in $(seq 30); do kill -0 "$TRAY_PID" 2>/dev/null || break; sleep 0.1; done
e2e_launch "$DIR"
STRIP=$(e2e_wait_window)
PID=$(pgrep -f "$DIR/quillet" | head -1)
sleep 1
start_tray
PANEL=$(tray_panel)
ICON=""
for _ in $(seq 8); do
    ICON=$(embedded_icon "${PID:-0}" "${PANEL:-0}") && break
done
check "a tray that starts later gets the icon" test -n "$ICON"
e2e_quit_all "$DIR"

e2e_finish
