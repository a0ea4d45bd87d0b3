#!/usr/bin/env bash
# A Wayland compositor without the layer shell (a headless weston, as GNOME's lacks it too): with an
# X server in the session Quillet goes through it with its X11 strip and says nothing; without one
# it runs as an ordinary window and says once what does not work there.
# Usage: tests/e2e/wayland-fallback.sh path/to/quillet
#
# As root, weston and Quillet run as an unprivileged user of their own, as in wayland.sh.
set -u

BIN=$(readlink -f "${1:?usage: wayland-fallback.sh path/to/quillet}")
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$HERE/lib.sh"

for tool in weston xdotool; do
    command -v "$tool" >/dev/null || {
        echo "e2e wayland fallback: $tool is missing (scripts/deps.sh test installs it)"
        exit 1
    }
done

WL_USER=${QUILLET_E2E_USER:-quillet-e2e}
if [ "$(id -u)" -eq 0 ]; then
    id -u "$WL_USER" >/dev/null 2>&1 || useradd --system --create-home --shell /usr/sbin/nologin "$WL_USER" || {
        echo "e2e wayland fallback: could not make the user $WL_USER to run weston as"
        exit 1
    }
else
    WL_USER=$(id -un)
fi

# The X server the session may offer: Quillet must find it through DISPLAY alone.
e2e_start_display
unset QT_QPA_PLATFORM
X_DISPLAY=$DISPLAY
unset DISPLAY

chmod 755 "$E2E_TMP"
WL=$E2E_TMP/wl
mkdir -p "$WL/runtime" "$WL/home" "$WL/app"
chmod 700 "$WL/runtime"
cp "$BIN" "$WL/app/quillet"
printf 'Position=Left\r\nScreen coverage (%%)=50\r\nLine Size=90\r\nTab:One\t1\t%s/one.txt\t0\ttxt\t255-0-0\t0-0-0\t0\t0\r\n' \
    "$WL/app" >"$WL/app/Quillet.cfg"
printf 'one' >"$WL/app/one.txt"
chown -R "$WL_USER" "$WL"

as_user() {
    local env=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$WL/home" XDG_RUNTIME_DIR="$WL/runtime"
        XDG_CONFIG_HOME="$WL/home/.config" LANG=C.UTF-8 WAYLAND_DISPLAY=wayland-quillet)
    [ -n "${WITH_X:-}" ] && env+=(DISPLAY="$X_DISPLAY")
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u "$WL_USER" -- "${env[@]}" "$@"
    else
        "${env[@]}" "$@"
    fi
}

as_user weston --backend=headless-backend.so --socket=wayland-quillet --width=1280 --height=800 \
    >"$E2E_OUT/weston.log" 2>&1 &
E2E_PIDS+=($!)
for _ in $(seq 100); do [ -S "$WL/runtime/wayland-quillet" ] && break; sleep 0.1; done
if [ ! -S "$WL/runtime/wayland-quillet" ]; then
    echo "e2e wayland fallback: weston did not start; its log:"
    cat "$E2E_OUT/weston.log"
    exit 1
fi
sleep 0.5

wl_running() {
    pgrep -u "$WL_USER" -f "^$WL/app/quillet\$" >/dev/null
}

wl_quit() {
    (cd "$WL/app" && as_user "$WL/app/quillet" /quit) >/dev/null 2>&1
    for _ in $(seq 30); do wl_running || return 0; sleep 0.1; done
    pkill -u "$WL_USER" -f "^$WL/app/quillet\$"
    return 1
}

# Prints the X window of the running Quillet on the session's X server, once it is mapped.
x_window() {
    local pid win
    pid=$(pgrep -u "$WL_USER" -f "^$WL/app/quillet\$" | head -1)
    [ -n "$pid" ] || return 1
    for _ in $(seq 50); do
        win=$(DISPLAY=$X_DISPLAY xdotool search --all --onlyvisible --pid "$pid" --name '^Scriva$' 2>/dev/null | head -1)
        [ -n "$win" ] && { echo "$win"; return 0; }
        sleep 0.1
    done
    return 1
}

x_geometry_is() {
    DISPLAY=$X_DISPLAY e2e_geometry_is "$@"
}

undocked='cannot dock its strip on this desktop'

# --- no layer shell, an X server in the session: the X11 strip, through XWayland as on GNOME
(cd "$WL/app" && WITH_X=1 as_user "$WL/app/quillet" >"$E2E_OUT/with-x.out" 2>"$E2E_OUT/with-x.err") &
sleep 1
WIN=$(x_window)
check "with DISPLAY set, the strip is an X11 window" test -n "$WIN"
# 1024x768 at 96 DPI: 90 twips are 6 px; 80% of the height, centred.
check "... at the left edge, 80% high" x_geometry_is "$WIN" 0 77 6 614
check "... and nothing is said about an undocked strip" bash -c "! grep -q '$undocked' '$E2E_OUT/with-x.err'"
check "... and it quits on /quit" wl_quit

# --- no layer shell and no X server: an ordinary Wayland window, and one message saying so
(cd "$WL/app" && as_user "$WL/app/quillet" >"$E2E_OUT/no-x.out" 2>"$E2E_OUT/no-x.err") &
for _ in $(seq 50); do grep -q "$undocked" "$E2E_OUT/no-x.err" 2>/dev/null && break; sleep 0.1; done
check "without DISPLAY, Quillet says the strip cannot be docked here" e2e_file_has "$E2E_OUT/no-x.err" "$undocked"
check "... and that there is no layer shell and no X11 display" e2e_file_has "$E2E_OUT/no-x.err" "no layer shell and there is no X11 display"
sleep 1
check "... and keeps running" wl_running
check "... with no X11 window" bash -c "! DISPLAY=$X_DISPLAY xdotool search --name '^Scriva\$' >/dev/null 2>&1"
(cd "$WL/app" && as_user "$WL/app/quillet") >/dev/null 2>&1
check "a second launch hands over and ends: one Quillet runs" \
    test "$(pgrep -u "$WL_USER" -f "^$WL/app/quillet\$" | wc -l)" -eq 1
check "the message came once" test "$(grep -c "$undocked" "$E2E_OUT/no-x.err")" -eq 1
# The message is also up in a box, and a box holds /quit until it is answered; weston takes no
# keys from a test, so the box stays and the instance is ended from outside.
(cd "$WL/app" && as_user "$WL/app/quillet" /quit) >/dev/null 2>&1
sleep 1
check "... in a box that is still open: /quit waits for its answer" wl_running
pkill -u "$WL_USER" -f "^$WL/app/quillet\$"
check "Quillet said nothing of a Wayland protocol error" \
    bash -c "! grep -iE 'protocol error|wl_display.*error|wayland.*(fatal|error)' '$E2E_OUT/no-x.err'"
e2e_finish
