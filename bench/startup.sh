#!/usr/bin/env bash
# Start-up and second launch, timed from outside on a display of their own.
#
# 1. Start-up: Quillet against a bare frameless Qt window, alternated in one run (same X server, same
#    window manager, a cold process and a fresh folder each time). Prints the medians to the first
#    window mapped and to its first pixels on the screen, and the ratios.
# 2. Second launch, "quillet /quit": from its start to the message arriving on the link (the link's
#    far end played by the timer, which answers like a running instance), to the launch having
#    ended, also with no display at all; then against a real running instance, to the launch ended
#    and to the running instance gone (that includes its 100 ms quit timer and its shutdown).
#
# Usage: bench/startup.sh [runs]
#   BUILD=folder  use an existing build (configured with -DQUILLET_BUILD_BENCH=ON) instead of
#                 building Release into build-bench/
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-30}
if [ -z "${BUILD:-}" ]; then
    BUILD=build-bench
    scripts/deps.sh >/dev/null
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD" --target quillet bench_bare_window bench_wait_painted bench_second_launch >/dev/null
BUILD=$(readlink -f "$BUILD")
WAIT=$BUILD/bench/bench_wait_painted
SECOND=$BUILD/bench/bench_second_launch
BARE=$BUILD/bench/bench_bare_window

TMP=$(mktemp -d /tmp/quillet-bench.XXXXXX)
PIDS=()
trap 'kill "${PIDS[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$TMP"' EXIT

# A display nobody holds: another program on the machine may have taken any fixed number.
for n in $(seq 91 160); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
done
# -br: a black root, so the first pixels a window puts there can be told apart.
Xvfb ":$n" -screen 0 1024x768x24 -br -noreset -nolisten tcp >"$TMP/xvfb.log" 2>&1 &
PIDS+=($!)
export DISPLAY=":$n"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on $DISPLAY" >&2; exit 1; }
openbox --sm-disable >/dev/null 2>&1 &
PIDS+=($!)
sleep 1
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# A fresh install and runtime folder for each run: nothing left by the run before (a socket, a
# backup, a configuration written back) can change the next one.
RUN_NO=0
fresh_run() {
    RUN_NO=$((RUN_NO + 1))
    RUN="$TMP/run$RUN_NO"
    mkdir -p "$RUN/app" && mkdir -m 700 "$RUN/xdg"
    cp "$BUILD/quillet" "$RUN/app/"
    printf 'Position=Top\r\nTab:One\t1\t%s/one.txt\t0\ttxt\t255-0-0\t0-0-0\t0\t0\r\nTab:Two\t1\t%s/two.txt\t0\ttxt\t0-255-0\t0-0-0\t0\t0\r\n' \
        "$RUN/app" "$RUN/app" >"$RUN/app/Quillet.cfg"
    printf 'first note' >"$RUN/app/one.txt"
    printf 'second note' >"$RUN/app/two.txt"
    export XDG_RUNTIME_DIR="$RUN/xdg"
}
done_run() { rm -rf "$RUN"; }

median() { sort -n | awk '{a[NR]=$1} END {if (NR == 0) print "none"; else print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
column() { awk -v c="$2" '$c != "-" {print $c}' "$1" | median; }

# One warm-up each, so both read their libraries from the page cache.
fresh_run
"$WAIT" "$BARE" >/dev/null
(cd "$RUN/app" && "$WAIT" ./quillet >/dev/null)
done_run

for _ in $(seq "$RUNS"); do
    fresh_run
    (cd "$RUN/app" && "$WAIT" "$BARE") >>"$TMP/bare.txt"
    sleep 0.2
    (cd "$RUN/app" && "$WAIT" ./quillet) >>"$TMP/quillet.txt"
    done_run
    sleep 0.2
done
BARE_MAP=$(column "$TMP/bare.txt" 1)
BARE_PAINT=$(column "$TMP/bare.txt" 2)
Q_MAP=$(column "$TMP/quillet.txt" 1)
Q_PAINT=$(column "$TMP/quillet.txt" 2)
echo "start-up, medians of $RUNS alternated runs (ms):"
echo "  bare Qt window: mapped ${BARE_MAP}, first pixels ${BARE_PAINT}"
echo "  Quillet strip:  mapped ${Q_MAP}, first pixels ${Q_PAINT}"
awk -v qm="$Q_MAP" -v bm="$BARE_MAP" -v qp="$Q_PAINT" -v bp="$BARE_PAINT" \
    'BEGIN {printf "  ratio of the medians: mapped %.2f, first pixels %.2f (target <= 1.2 to first pixels)\n", qm / bm, qp / bp}'
# Each Quillet run against the bare run just before it: a shared machine's load drifts over a run,
# and a pair sees the same load.
PAIRED=$(paste -d ' ' "$TMP/bare.txt" "$TMP/quillet.txt" | awk '{print $4 / $2}' | median | awk '{printf "%.2f", $1}')
echo "  median of the paired ratios, first pixels: $PAIRED"

# The link's socket for this user in the run's runtime folder.
link() { echo "$XDG_RUNTIME_DIR/Quillet-quilletTopic-$(id -u)"; }
for _ in $(seq "$RUNS"); do
    fresh_run
    # A launch that fails still says how long it took; its "-" shows that nothing arrived.
    (cd "$RUN/app" && "$SECOND" --listen "$(link)" ./quillet /quit) >>"$TMP/sent.txt" || true
    (cd "$RUN/app" && env -u DISPLAY -u QT_QPA_PLATFORM "$SECOND" --listen "$(link)" ./quillet /quit) \
        >>"$TMP/sent-console.txt" 2>/dev/null || true
    done_run
done
echo "second launch \"quillet /quit\", medians of $RUNS (ms from its start):"
echo "  message arrived $(column "$TMP/sent.txt" 1), launch ended $(column "$TMP/sent.txt" 2) (target: sent <= 30)"
echo "  from a console without DISPLAY: message arrived $(column "$TMP/sent-console.txt" 1), launch ended $(column "$TMP/sent-console.txt" 2)"

for _ in $(seq "$RUNS"); do
    fresh_run
    (cd "$RUN/app" && exec ./quillet >/dev/null 2>&1) &
    INSTANCE=$!
    for _ in $(seq 100); do [ -S "$(link)" ] && break; sleep 0.05; done
    # Settled: the strip up and its start-up work done.
    sleep 0.5
    (cd "$RUN/app" && "$SECOND" --instance "$INSTANCE" ./quillet /quit) >>"$TMP/instance.txt" || true
    wait "$INSTANCE" 2>/dev/null || true
    done_run
done
echo "  with a running instance: launch ended $(column "$TMP/instance.txt" 2), instance gone $(column "$TMP/instance.txt" 3)"
