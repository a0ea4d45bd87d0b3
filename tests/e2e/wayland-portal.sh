#!/usr/bin/env bash
# The hotkey on Wayland, with the real binary under a headless sway and a stand-in for the desktop
# portal's global shortcuts (tests/portal/FakePortal.cpp) on a private session bus: Quillet asks the
# portal for Super+N, a press the desktop reports brings up the editor on the note, quitting closes
# the portal session; with no portal on the bus, Quillet tells the user how to bind the key instead.
# Usage: tests/e2e/wayland-portal.sh path/to/quillet path/to/fake_portal
#
# sway refuses to run as root: as root this script runs it, the bus, the portal and Quillet as an
# unprivileged user of its own (made once, kept).
set -u

BIN=$(readlink -f "${1:?usage: wayland-portal.sh path/to/quillet path/to/fake_portal}")
PORTAL=$(readlink -f "${2:?usage: wayland-portal.sh path/to/quillet path/to/fake_portal}")
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$HERE/lib.sh"

for tool in sway swaymsg grim dbus-daemon dbus-send convert; do
    command -v "$tool" >/dev/null || {
        echo "e2e wayland portal: $tool is missing (scripts/deps.sh test installs it)"
        exit 1
    }
done

WL_USER=${QUILLET_E2E_USER:-quillet-e2e}
if [ "$(id -u)" -eq 0 ]; then
    id -u "$WL_USER" >/dev/null 2>&1 || useradd --system --create-home --shell /usr/sbin/nologin "$WL_USER" || {
        echo "e2e wayland portal: could not make the user $WL_USER to run sway as"
        exit 1
    }
else
    WL_USER=$(id -un)
fi

chmod 755 "$E2E_TMP"
WL=$E2E_TMP/wl
mkdir -p "$WL/runtime" "$WL/home" "$WL/app"
chmod 700 "$WL/runtime"
cp "$BIN" "$WL/app/quillet"
cp "$PORTAL" "$WL/fake_portal"
cat >"$WL/sway.config" <<CONFIG
output HEADLESS-1 mode 1280x800 bg #204060 solid_color
default_border none
CONFIG
# A bus of the test's own, with no service files: nothing is started on it but what the test starts.
cat >"$WL/bus.conf" <<CONFIG
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$WL/runtime</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONFIG
# One red note, and Super+N as the hotkey.
printf 'Position=Left\r\nHotkey=N\r\nScreen coverage (%%)=50\r\nLine Size=90\r\nTab:One\t1\t%s/one.txt\t0\ttxt\t255-0-0\t0-0-0\t0\t0\r\n' \
    "$WL/app" >"$WL/app/Quillet.cfg"
printf 'one' >"$WL/app/one.txt"
chown -R "$WL_USER" "$WL"

# Runs a command as the sway user with sway's runtime folder, the test's bus and nothing of the
# caller's environment.
as_user() {
    local env=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$WL/home" XDG_RUNTIME_DIR="$WL/runtime"
        XDG_CONFIG_HOME="$WL/home/.config" LANG=C.UTF-8)
    [ -n "${WL_SOCKET:-}" ] && env+=(WAYLAND_DISPLAY="$WL_SOCKET")
    [ -n "${SWAYSOCK:-}" ] && env+=(SWAYSOCK="$SWAYSOCK")
    [ -n "${BUS:-}" ] && env+=(DBUS_SESSION_BUS_ADDRESS="$BUS")
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u "$WL_USER" -- "${env[@]}" "$@"
    else
        "${env[@]}" "$@"
    fi
}

as_user env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$WL/sway.config" >"$E2E_OUT/sway.log" 2>&1 &
E2E_PIDS+=("$!")
WL_SOCKET="" SWAYSOCK="" BUS=""
for _ in $(seq 100); do
    WL_SOCKET=$(cd "$WL/runtime" && ls wayland-[0-9] 2>/dev/null | head -1)
    SWAYSOCK=$(ls "$WL/runtime"/sway-ipc.*.sock 2>/dev/null | head -1)
    [ -n "$WL_SOCKET" ] && [ -n "$SWAYSOCK" ] && as_user swaymsg -t get_outputs >/dev/null 2>&1 && break
    sleep 0.1
done
if [ -z "$WL_SOCKET" ] || [ -z "$SWAYSOCK" ]; then
    echo "e2e wayland portal: sway did not start; its log:"
    cat "$E2E_OUT/sway.log"
    exit 1
fi

as_user dbus-daemon --config-file="$WL/bus.conf" --nofork --print-address=1 >"$WL/bus.address" 2>"$E2E_OUT/bus.log" &
E2E_PIDS+=("$!")
for _ in $(seq 50); do
    BUS=$(head -1 "$WL/bus.address" 2>/dev/null)
    [ -n "$BUS" ] && break
    sleep 0.1
done
[ -n "$BUS" ] || { echo "e2e wayland portal: the test's bus did not start"; cat "$E2E_OUT/bus.log"; exit 1; }

start_portal() {
    as_user "$WL/fake_portal" "$BUS" grant >"$WL/portal.out" 2>"$E2E_OUT/portal.log" &
    E2E_PIDS+=("$!")
    for _ in $(seq 50); do grep -q ready "$WL/portal.out" 2>/dev/null && return 0; sleep 0.1; done
    echo "e2e wayland portal: the stand-in portal did not start"
    cat "$E2E_OUT/portal.log"
    exit 1
}

portal_log() {
    as_user dbus-send --bus="$BUS" --print-reply --dest=org.freedesktop.portal.Desktop /control \
        org.quillet.test.FakePortal.Log 2>/dev/null
}

# Waits up to 5 s for a line of what the portal was asked to contain $1.
portal_asked() {
    for _ in $(seq 50); do portal_log | grep -qF -- "$1" && return 0; sleep 0.1; done
    echo "     the portal was asked:"
    portal_log | sed -n 's/^ *string "\(.*\)"$/       \1/p'
    return 1
}

press() {
    as_user dbus-send --bus="$BUS" --print-reply --dest=org.freedesktop.portal.Desktop /control \
        org.quillet.test.FakePortal.Press string:bring-up-editor string: >/dev/null
}

# The share of the screen in the note's red (0 to 1): the strip is a thin line, the editor out on
# the note a large area, wherever the compositor puts it.
red_share() {
    local file="$E2E_OUT/wayland-portal-$1.png"
    as_user grim "$WL/shot.png" && cp "$WL/shot.png" "$file"
    convert "$file" -fill black +opaque '#ff0000' -fill white -opaque '#ff0000' -format '%[fx:mean]' info: 2>/dev/null
}

editor_is_out() {
    local share
    share=$(red_share "$1")
    awk -v s="$share" 'BEGIN { exit !(s > 0.1) }' || { echo "     red share of the screen: $share"; return 1; }
}

editor_is_in() {
    local share
    share=$(red_share "$1")
    awk -v s="$share" 'BEGIN { exit !(s < 0.02) }' || { echo "     red share of the screen: $share"; return 1; }
}

# The press may come before the desktop has answered the binding; the key is no toggle, so pressing
# again until the editor is out does no harm.
press_brings_up_editor() {
    for _ in $(seq 10); do
        press
        sleep 0.5
        editor_is_out pressed >/dev/null && return 0
    done
    editor_is_out pressed
}

quillet_pid() { pgrep -u "$WL_USER" -f "^$WL/app/quillet\$" | head -1; }

launch() {
    (cd "$WL/app" && as_user "$WL/app/quillet" >>"$E2E_OUT/quillet.out" 2>>"$E2E_OUT/quillet.err") &
    for _ in $(seq 50); do [ -n "$(quillet_pid)" ] && break; sleep 0.1; done
    sleep 1.5
}

quit() {
    [ -n "$(quillet_pid)" ] || return 0
    (cd "$WL/app" && as_user "$WL/app/quillet" /quit) >/dev/null 2>&1
    for _ in $(seq 30); do [ -z "$(quillet_pid)" ] && return 0; sleep 0.1; done
    return 1
}

# Whether Quillet has a floating window, as sway floats a message box (the strip never floats: it
# is no window of sway's tree, or a tiled one where layer shell is missing).
message_window() {
    local pid
    pid=$(quillet_pid)
    as_user swaymsg "[pid=${pid:-0} floating] nop" >/dev/null 2>&1
}

message_comes_up() {
    for _ in $(seq 25); do message_window && return 0; sleep 0.2; done
    return 1
}

no_message() {
    ! message_window || { echo "     Quillet shows a message window"; return 1; }
}

# --- with the portal: Super+N is asked for and a press brings up the editor
start_portal
launch
check "portal: Quillet asks for one shortcut, Super+N" \
    portal_asked "bring-up-editor=LOGO+n/Bring up the Quillet editor"
check "portal: before any press the editor is in" editor_is_in strip
check "portal: no message about the hotkey" no_message
check "portal: a press of the shortcut brings up the editor on the note" press_brings_up_editor
check "portal: /quit ends Quillet" quit
check "portal: quitting closes the portal session" portal_asked "Close /org/freedesktop/portal/desktop/session/"

# --- without a portal on the bus: the message on binding the key in the desktop, once
pkill -u "$WL_USER" -f "^$WL/fake_portal "
for _ in $(seq 30); do pgrep -u "$WL_USER" -f "^$WL/fake_portal " >/dev/null || break; sleep 0.1; done
launch
check "no portal: a message window comes up" message_comes_up
red_share no-portal >/dev/null
pkill -u "$WL_USER" -f "^$WL/app/quillet\$"

grep -i "wl_display\|protocol error\|QDBus" "$E2E_OUT/quillet.err" && {
    echo "FAIL - Quillet's stderr holds Wayland or D-Bus errors"
    E2E_FAILED=1
}
exit $E2E_FAILED
