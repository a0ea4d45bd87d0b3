#!/usr/bin/env bash
# The strip under a real wlroots compositor: a headless sway, 1280x800. Quillet must dock as a layer
# surface at each edge, grow and shrink there, stay out of the window tree and on every workspace,
# take the keyboard while the editor is out and give it back, and come up from a sway key binding;
# its command menu must show above it and work from the keyboard.
# Usage: tests/e2e/wayland.sh path/to/quillet
#
# sway refuses to run as root: as root this script runs it, and Quillet with it, as an unprivileged
# user of its own (made once, kept). Every check reads screenshots (grim) pixel by pixel or asks
# sway (swaymsg).
set -u

BIN=$(readlink -f "${1:?usage: wayland.sh path/to/quillet}")
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$HERE/lib.sh"

for tool in sway swaymsg grim wtype weston-terminal convert; do
    command -v "$tool" >/dev/null || {
        echo "e2e wayland: $tool is missing (scripts/deps.sh test installs it)"
        exit 1
    }
done

WL_USER=${QUILLET_E2E_USER:-quillet-e2e}
if [ "$(id -u)" -eq 0 ]; then
    id -u "$WL_USER" >/dev/null 2>&1 || useradd --system --create-home --shell /usr/sbin/nologin "$WL_USER" || {
        echo "e2e wayland: could not make the user $WL_USER to run sway as"
        exit 1
    }
else
    WL_USER=$(id -un)
fi

BG='#204060' # sway's background: anything else on a screenshot is a window or the strip
W=1280 H=800
chmod 755 "$E2E_TMP"
WL=$E2E_TMP/wl
mkdir -p "$WL/runtime" "$WL/home" "$WL/app"
chmod 700 "$WL/runtime"
cp "$BIN" "$WL/app/quillet"
cat >"$WL/sway.config" <<CONFIG
output HEADLESS-1 mode ${W}x${H} bg $BG solid_color
default_border none
focus_follows_mouse no
bindsym Mod4+n exec $WL/app/quillet
CONFIG
# The other application the keyboard goes back to: a terminal whose shell writes what is typed.
printf '#!/bin/sh\nexec cat >>%s/typed-elsewhere.txt\n' "$WL" >"$WL/catshell"
chmod 755 "$WL/catshell"
chown -R "$WL_USER" "$WL"

# Runs a command as the sway user with sway's runtime folder (where Quillet's single-instance link
# lives too) and nothing of the caller's display environment.
as_user() {
    local env=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$WL/home" XDG_RUNTIME_DIR="$WL/runtime"
        XDG_CONFIG_HOME="$WL/home/.config" LANG=C.UTF-8)
    [ -n "${WL_SOCKET:-}" ] && env+=(WAYLAND_DISPLAY="$WL_SOCKET")
    [ -n "${SWAYSOCK:-}" ] && env+=(SWAYSOCK="$SWAYSOCK")
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u "$WL_USER" -- "${env[@]}" "$@"
    else
        "${env[@]}" "$@"
    fi
}

WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    as_user env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$WL/sway.config" >"$E2E_OUT/sway.log" 2>&1 &
E2E_PIDS+=($!)
WL_SOCKET="" SWAYSOCK=""
for _ in $(seq 100); do
    WL_SOCKET=$(cd "$WL/runtime" && ls wayland-[0-9] 2>/dev/null | head -1)
    SWAYSOCK=$(ls "$WL/runtime"/sway-ipc.*.sock 2>/dev/null | head -1)
    [ -n "$WL_SOCKET" ] && [ -n "$SWAYSOCK" ] && as_user swaymsg -t get_outputs >/dev/null 2>&1 && break
    sleep 0.1
done
if [ -z "$WL_SOCKET" ] || [ -z "$SWAYSOCK" ]; then
    echo "e2e wayland: sway did not start; its log:"
    cat "$E2E_OUT/sway.log"
    exit 1
fi

# Takes a screenshot named $1 and prints its file.
wl_shot() {
    local file="$E2E_OUT/wayland-$1.png"
    as_user grim "$WL/shot.png" && cp "$WL/shot.png" "$file"
    echo "$file"
}

# "x y w h" of everything on the screenshot that is not the background.
wl_box() {
    convert "$1" -bordercolor "$BG" -border 1 -trim -format '%X %Y %w %h' info: 2>/dev/null |
        awk '{ sub(/^\+/, "", $1); sub(/^\+/, "", $2); print $1 - 1, $2 - 1, $3, $4 }'
}

# The colour of one pixel as rrggbb.
wl_pixel() {
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr -d '#'
}

# Waits up to 5 s for the non-background area to be exactly "x y w h"; keeps the last screenshot.
wl_box_is() {
    local got file
    for _ in $(seq 25); do
        file=$(wl_shot "$1")
        got=$(wl_box "$file")
        [ "$got" = "$2" ] && return 0
        sleep 0.2
    done
    echo "     on screen: $got, expected $2 ($file)"
    return 1
}

# Waits up to 5 s for the pixel at $2,$3 to be $4 (rrggbb) on screenshots named $1.
wl_wait_pixel() {
    local got
    for _ in $(seq 25); do
        got=$(wl_pixel "$(wl_shot "$1")" "$2" "$3")
        [ "${got^^}" = "${4^^}" ] && return 0
        sleep 0.2
    done
    echo "     pixel $2,$3 is $got, expected $4"
    return 1
}

wl_pixel_is() {
    local got
    got=$(wl_pixel "$1" "$2" "$3")
    [ "${got^^}" = "${4^^}" ] || { echo "     pixel $2,$3 is $got, expected $4"; return 1; }
}

# Waits up to 5 s for one.txt to hold exactly $1.
wl_wait_note() {
    for _ in $(seq 25); do
        [ "$(cat "$WL/app/one.txt")" = "$1" ] && return 0
        sleep 0.2
    done
    echo "     one.txt: $(cat "$WL/app/one.txt")"
    return 1
}

wl_launch() {
    (cd "$WL/app" && as_user "$WL/app/quillet" "$@" >>"$E2E_OUT/quillet.out" 2>>"$E2E_OUT/quillet.err") &
}

wl_running() {
    pgrep -u "$WL_USER" -f "^$WL/app/quillet\$" >/dev/null
}

wl_quit() {
    wl_running || return 0
    (cd "$WL/app" && as_user "$WL/app/quillet" /quit) >/dev/null 2>&1
    for _ in $(seq 30); do wl_running || return 0; sleep 0.1; done
    pkill -u "$WL_USER" -f "^$WL/app/quillet\$"
    return 1
}

wl_config() {
    printf 'Position=%s\r\nScreen coverage (%%)=50\r\nLine Size=90\r\nTab:One\t1\t%s/one.txt\t0\ttxt\t255-0-0\t0-0-0\t0\t0\r\nTab:Two\t1\t%s/two.txt\t0\ttxt\t0-0-255\t0-0-0\t0\t0\r\n' \
        "$1" "$WL/app" "$WL/app" >"$WL/app/Quillet.cfg"
    printf 'one' >"$WL/app/one.txt"
    printf 'two' >"$WL/app/two.txt"
    rm -f "$WL/app/Quillet.cfg.bak"*
    chown "$WL_USER" "$WL/app/Quillet.cfg" "$WL/app/one.txt" "$WL/app/two.txt"
}

wl_not_in_tree() {
    local tree pid
    tree=$(as_user swaymsg -t get_tree)
    pid=$(pgrep -u "$WL_USER" -f "^$WL/app/quillet\$" | head -1)
    [ -n "$pid" ] || { echo "     Quillet is not running"; return 1; }
    ! grep -q "\"pid\": $pid," <<<"$tree" || { echo "     Quillet's window is a node of sway's tree"; return 1; }
}

# --- every edge at 96 DPI (15 px per 225 twips): the 90-twip strip is 6 px; it takes 80% of the
# screen along the edge, centred; grown, the editor takes half the screen plus the edge's margins.
edge_case() {
    local position=$1 hidden=$2 shown=$3 inside=$4
    wl_config "$position"
    wl_launch
    check "$position edge: the strip is docked at $hidden" wl_box_is "$position-strip" "$hidden"
    check "$position edge: the first tab's line is red" wl_pixel_is "$E2E_OUT/wayland-$position-strip.png" $inside ff0000
    [ "$position" = Left ] && check "the strip is no window in sway's tree" wl_not_in_tree
    # A second launch hands over: the editor slides out of the edge.
    wl_launch
    check "$position edge: the editor grows to $shown" wl_box_is "$position-editor" "$shown"
    as_user wtype -s 200 -k Escape
    check "$position edge: Esc shrinks it back to $hidden" wl_box_is "$position-shrunk" "$hidden"
    check "$position edge: Quillet quits on /quit" wl_quit
}

edge_case Left "0 80 6 640" "0 80 643 640" "2 200"
edge_case Top "128 0 1024 6" "128 0 1024 403" "300 2"
edge_case Right "1274 80 6 640" "634 80 646 640" "1277 200"
# The grown bottom window reaches 45 twips (3 px) past the screen's edge, as it does on X11.
edge_case Bottom "128 794 1024 6" "128 384 1024 416" "300 797"

# --- the strip on every workspace
wl_config Left
wl_launch
check "the strip is up on workspace 1" wl_box_is "workspace-1" "0 80 6 640"
as_user swaymsg workspace 2 >/dev/null
check "the strip is still there on workspace 2" wl_box_is "workspace-2" "0 80 6 640"
as_user swaymsg workspace 1 >/dev/null

# --- the keyboard: to the editor while it is out, back to the other application when it goes.
# Each wtype brings a keyboard of its own, which clients bind only once it is there: a key sent at
# once would reach them as already down. Hence the 200 ms before the first key of every wtype.
as_user weston-terminal --shell="$WL/catshell" >>"$E2E_OUT/terminal.log" 2>&1 &
TERMINAL=$!
for _ in $(seq 50); do as_user swaymsg -t get_tree | grep -q '"app_id": "weston-terminal"' && break; sleep 0.1; done
sleep 0.5
check "the terminal fills the workspace and the strip lies above it" \
    wl_pixel_is "$(wl_shot terminal)" 2 200 ff0000
as_user wtype -s 200 "before" -k Return
sleep 0.5
check "typing reaches the terminal at first" e2e_file_has "$WL/typed-elsewhere.txt" "before"
wl_launch
# The editor's red page over the terminal's black.
check "the summoned editor lies over the terminal" wl_wait_pixel summoned 300 400 ff0000
as_user wtype -s 200 "Summoned"
as_user wtype -s 200 -k Escape
check "Esc hides it again" wl_wait_pixel dismissed 300 400 000000
check "typing reaches the summoned editor (saved when it hides)" e2e_file_has "$WL/app/one.txt" "Summoned"
as_user wtype -s 200 "after" -k Return
sleep 0.5
check "typing goes back to the terminal once the editor hides" e2e_file_has "$WL/typed-elsewhere.txt" "after"
check "nothing typed for the editor reached the terminal" bash -c "! grep -q Summoned '$WL/typed-elsewhere.txt'"
kill "$TERMINAL" 2>/dev/null
pkill -u "$WL_USER" -f "^weston-terminal --shell=$WL/catshell"
sleep 0.3

# --- the desktop's key binding: Super+N starts quillet, which hands over to the running one
as_user wtype -M logo n -m logo
check "Super+N bound in sway brings up the editor" wl_box_is "binding" "0 80 643 640"
check "the binding's launch handed over and ended: one Quillet runs" \
    test "$(pgrep -u "$WL_USER" -f "^$WL/app/quillet\$" | wc -l)" -eq 1
as_user wtype -s 200 -k Escape
wl_quit

# --- a dialog over the summoned editor gets the keyboard, and the editor has it back afterwards:
# Ctrl+F, the word, Return selects it in the note; what is typed next replaces it
wl_config Left # a fresh note: the search starts at its beginning
printf 'one two three' >"$WL/app/one.txt"
wl_launch
check "the strip is up for the search" wl_box_is "search-strip" "0 80 6 640"
wl_launch
check "the editor is out for the search" wl_box_is "search-editor" "0 80 643 640"
# One wtype for the lot, pausing between keys: one keyboard throughout, as a user has.
as_user wtype -s 200 -M ctrl f -m ctrl -s 700 "three" -s 300 -k Return -s 700 "X" -s 300 -k Escape
check "the search box took the word and Return, the editor the next key" wl_wait_note "one two X"
wl_quit

# --- the command menu over the editor (F10): an overlay surface of its own. Without a pointer Qt
# puts it at the output's top-left corner, over the background above the editor and over the
# editor's red page. A key chosen in it acts (U undoes the X typed before), a submenu opens beside
# it, Escape closes one level at a time and the editor keeps the keyboard afterwards (Y).
# One wtype for the lot: a keyboard that goes away takes the open menu with it. The checks fall in
# its pauses.
wl_config Left
wl_launch
check "the strip is up for the menu" wl_box_is "menu-strip" "0 80 6 640"
wl_launch
check "the editor is out for the menu" wl_box_is "menu-editor" "0 80 643 640"
as_user wtype -s 300 X -s 300 -k F10 -s 4000 u -s 2500 -k F10 -s 1500 e -s 4000 -k Escape -s 4000 \
    -k Escape -s 2500 Y -s 300 -k Escape &
WTYPE=$!
check "F10 shows the command menu" wl_wait_pixel menu-open 100 40 ffffff
check "the menu lies at the output's top-left corner, partly over the editor" wl_box_is menu-open "0 0 643 720"
check "U chooses Undo, which closes the menu" wl_wait_pixel menu-chosen 100 40 "${BG#\#}"
# The submenu's first item is highlighted (Fusion's highlight) where the editor's page was.
check "E opens the Edit submenu beside the menu" wl_wait_pixel submenu 350 150 308cc6
check "Esc closes the submenu only" wl_wait_pixel submenu-closed 350 150 ff0000
check "the menu is still up then" wl_pixel_is "$E2E_OUT/wayland-submenu-closed.png" 100 40 ffffff
check "a second Esc closes the menu and leaves the editor out" wl_box_is menu-escaped "0 80 643 640"
wait "$WTYPE"
check "Undo acted on the note and the editor had the keyboard back" wl_wait_note "Yone"
wl_quit

# --- a panel that reserves room (swaybar at the top): the work area is what it leaves, so the strip
# takes 80% of that height, centred in it, as it would under an X11 panel
printf 'bar {\n    position top\n}\n' >>"$WL/sway.config"
as_user swaymsg reload >/dev/null
BAR=0
for _ in $(seq 50); do
    # The bar's rows are the top rows that are not the background, all across the screen.
    BAR=$(wl_box "$(wl_shot bar)" | awk -v w=$W '$1 == 0 && $2 == 0 && $3 == w { print $4 }')
    [ -n "$BAR" ] && [ "$BAR" -gt 0 ] && break
    sleep 0.1
done
check "swaybar reserves rows at the top" test "${BAR:-0}" -gt 0
USABLE=$((H - ${BAR:-0}))
STRIP=$(((USABLE * 8 + 5) / 10))
TOP=$((${BAR:-0} + (USABLE - STRIP) / 2))
wl_config Left
wl_launch
# Only what lies below the bar counts.
wl_box_below_bar() {
    local file got
    for _ in $(seq 25); do
        file=$(wl_shot panel)
        got=$(convert "$file" -crop "${W}x${USABLE}+0+${BAR}" +repage -bordercolor "$BG" -border 1 -trim \
            -format '%X %Y %w %h' info: 2>/dev/null |
            awk -v bar="$BAR" '{ sub(/^\+/, "", $1); sub(/^\+/, "", $2); print $1 - 1, $2 - 1 + bar, $3, $4 }')
        [ "$got" = "$1" ] && return 0
        sleep 0.2
    done
    echo "     below the bar: $got, expected $1 ($file)"
    return 1
}
check "with a ${BAR:-?} px bar the strip takes 80% of the rest, centred in it" wl_box_below_bar "0 $TOP 6 $STRIP"
wl_quit

check "Quillet said nothing of a Wayland protocol error" \
    bash -c "! grep -iE 'protocol error|wl_display.*error|wayland.*(fatal|error)' '$E2E_OUT/quillet.err'"
e2e_finish
