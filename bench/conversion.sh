#!/usr/bin/env bash
# Batch conversion speed and memory, every direction side by side in one run:
#   RTF -> text   "quillet /note.rtf/out.txt"   on a 50 MB and a 5 MB note (and a one-line one)
#   text -> RTF   "quillet /note.txt/out.rtf"   on the 50 MB note's text
#   RTF -> RTF    "quillet /note.rtf/out.rtf"   on the 50 MB note
# and on the 5 MB note the RTF -> text job by pandoc and by LibreOffice when they are installed.
# Prints for each: CPU seconds (user + system), MB/s of input per CPU second, wall seconds, peak
# resident memory and its ratio to the input, each the median of the runs, with the goals (RTF
# -> text >= 500 MB/s CPU, text -> RTF >= 200 MB/s CPU, peak RSS <= 2x the input).
#
# With QUILLET_BENCH_BASELINE set to another quillet binary (an older build, say), each job runs
# with it too, the two alternated run by run, and the table shows both and their ratio: before
# and after figures measured the same way, in the same minutes of a shared machine.
#
# Usage: bench/conversion.sh
#   QUILLET_BENCH_BUILD     build folder (default build-bench, Release, like bench/startup.sh)
#   QUILLET_BENCH_BASELINE  a quillet binary to measure alongside (optional)
#   QUILLET_BENCH_DATA      where the generated notes are kept between runs (default
#                           /tmp/quillet-bench-rtf); they are made by bench/make-big-rtf.py, which
#                           needs pandoc and python3, and remade when that script changes
#   QUILLET_BENCH_BIG_MB    size of the big note (default 50; 200 for the largest goal)
#   QUILLET_BENCH_RUNS      runs of each Quillet conversion (default 5): the median counts;
#                           pandoc and LibreOffice take long enough to run once
#   QUILLET_BENCH_OTHERS    0 to leave pandoc and LibreOffice out (default 1)
# MB is 10^6 bytes. The inputs are read once into the page cache first.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${QUILLET_BENCH_BUILD:-build-bench}
DATA=${QUILLET_BENCH_DATA:-/tmp/quillet-bench-rtf}
RUNS=${QUILLET_BENCH_RUNS:-5}
BIG_MB=${QUILLET_BENCH_BIG_MB:-50}
BASELINE=${QUILLET_BENCH_BASELINE:-}
OTHERS=${QUILLET_BENCH_OTHERS:-1}

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
scripts/deps.sh run >/dev/null
if [ ! -x /usr/bin/time ]; then
    echo "Installing: time"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends time >/dev/null
fi

build_log=$(mktemp /tmp/quillet-conversion-build.XXXXXX)
if ! { cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_TESTS=OFF &&
    cmake --build "$BUILD" --target quillet; } >"$build_log" 2>&1; then
    tail -30 "$build_log" >&2
    echo "conversion: the Release build failed (log: $build_log)" >&2
    exit 1
fi
rm -f "$build_log"
QUILLET=$(readlink -f "$BUILD/quillet")

# The notes are named after the generator's contents, so a changed generator makes new ones.
mkdir -p "$DATA"
stamp=$(sha1sum bench/make-big-rtf.py | cut -c1-10)
SMALL=note-5mb-$stamp.rtf
BIG=note-${BIG_MB}mb-$stamp.rtf
for pair in "5:$SMALL" "$BIG_MB:$BIG"; do
    if [ ! -s "$DATA/${pair#*:}" ]; then
        echo "Generating ${pair%%:*} MB note in $DATA (once)..."
        bench/make-big-rtf.py "${pair%%:*}" "$DATA/${pair#*:}"
    fi
done

TMP=$(mktemp -d /tmp/quillet-conversion.XXXXXX)
trap 'rm -rf "$TMP"' EXIT
cat "$DATA/$SMALL" "$DATA/$BIG" >/dev/null

bytes() { stat -c %s "$1"; }
RESULTS=$TMP/results # label, input bytes, wall seconds, CPU seconds, peak RSS kB

# measure LABEL INPUT OUTPUT COMMAND...: runs the command in $DATA, where the input sits, and
# records its wall and CPU time and peak RSS; the output must exist and hold something afterwards.
measure() {
    local label=$1 input=$2 output=$3
    shift 3
    rm -f "$output"
    local start end
    start=$(date +%s.%N)
    if ! (cd "$DATA" && /usr/bin/time -f '%U %S %M' -o "$TMP/time.txt" "$@" >"$TMP/out.txt" 2>&1); then
        echo "$label: failed" >&2
        cat "$TMP/out.txt" "$TMP/time.txt" >&2
        return 1
    fi
    end=$(date +%s.%N)
    if [ ! -s "$output" ]; then
        echo "$label: wrote no output to $output" >&2
        cat "$TMP/out.txt" >&2
        return 1
    fi
    local cpu rss
    cpu=$(awk '{printf "%.3f", $1 + $2}' "$TMP/time.txt")
    rss=$(awk '{print $3}' "$TMP/time.txt")
    echo "$label $(bytes "$DATA/$input") $(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", b - a}') $cpu $rss" >>"$RESULTS"
}

# The text -> RTF input: the big note's own text, made once by the build being measured.
BIGTXT=${BIG%.rtf}.txt
[ -s "$DATA/$BIGTXT" ] || (cd "$DATA" && "$QUILLET" "/$BIG/$BIGTXT")
cat "$DATA/$BIGTXT" >/dev/null
# A one-line note shows what the process costs before any input: on small inputs that fixed part
# dominates the memory per MB.
printf '{\\rtf1\\ansi one line\\par}' >"$DATA/note-tiny.rtf"

# jobs WHO BINARY: one run of every job. The command line splits at "/", so the names are plain
# names in the current folder.
jobs() {
    local who=$1 bin=$2
    measure "$who:rtf-text-big" "$BIG" "$DATA/out-$who.txt" "$bin" "/$BIG/out-$who.txt"
    measure "$who:rtf-text-5MB" "$SMALL" "$DATA/out-$who-5.txt" "$bin" "/$SMALL/out-$who-5.txt"
    measure "$who:rtf-text-tiny" note-tiny.rtf "$DATA/out-$who-tiny.txt" "$bin" "/note-tiny.rtf/out-$who-tiny.txt"
    measure "$who:text-rtf-big" "$BIGTXT" "$DATA/out-$who-t.rtf" "$bin" "/$BIGTXT/out-$who-t.rtf"
    measure "$who:rtf-rtf-big" "$BIG" "$DATA/out-$who-r.rtf" "$bin" "/$BIG/out-$who-r.rtf"
}

echo "Quillet ($QUILLET)${BASELINE:+ against the baseline $BASELINE}, $RUNS runs each, alternated"
for _ in $(seq "$RUNS"); do
    jobs new "$QUILLET"
    [ -z "$BASELINE" ] || jobs old "$BASELINE"
done
if [ -n "$BASELINE" ]; then
    for out in out-X.txt out-X-5.txt out-X-t.rtf out-X-r.rtf; do
        cmp -s "$DATA/${out/X/new}" "$DATA/${out/X/old}" \
            || echo "NOTE: ${out/X/new} differs from the baseline's output" >&2
    done
fi

if [ "$OTHERS" = 0 ]; then
    echo "pandoc and LibreOffice: left out (QUILLET_BENCH_OTHERS=0)"
elif command -v pandoc >/dev/null; then
    echo "pandoc $(pandoc --version | head -1 | cut -d' ' -f2)"
    measure pandoc-5MB "$SMALL" "$DATA/out-pandoc-5.txt" pandoc -f rtf -t plain "$SMALL" -o out-pandoc-5.txt
else
    echo "pandoc: not installed, skipped"
fi

if [ "$OTHERS" = 0 ]; then
    :
elif command -v soffice >/dev/null; then
    echo "LibreOffice (its start-up is part of the time, as it is for Quillet)"
    # A private profile, made once beforehand so the timed run does not include creating it.
    LO=(soffice "-env:UserInstallation=file://$TMP/lo-profile" --headless --convert-to txt:Text --outdir "$TMP/lo")
    printf '{\\rtf1 warm}' >"$TMP/warm.rtf"
    "${LO[@]}" "$TMP/warm.rtf" >/dev/null 2>&1 || true
    measure libreoffice-5MB "$SMALL" "$TMP/lo/${SMALL%.rtf}.txt" "${LO[@]}" "$SMALL"
else
    echo "LibreOffice (soffice): not installed, skipped"
fi

echo
awk -v baseline="$BASELINE" '
    function median(list,    n, v, i, j, t) {
        n = split(list, v, " ")
        for (i = 2; i <= n; ++i)
            for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    # A label measured more than once keeps the median of its times and its highest peak.
    !($1 in seen) { seen[$1] = 1; order[++count] = $1; mb[$1] = $2 / 1e6 }
    { wall[$1] = wall[$1] " " $3; cpu[$1] = cpu[$1] " " $4; if ($5 / 1000 > rss[$1]) rss[$1] = $5 / 1000 }
    END {
        printf "%-24s %8s %8s %9s %8s %9s %9s\n", "run (median)", "input MB", "CPU s", "MB/s CPU",
            "wall s", "peak MB", "RSS/input"
        for (i = 1; i <= count; ++i) {
            l = order[i]
            c[l] = median(cpu[l]); w[l] = median(wall[l])
            printf "%-24s %8.1f %8.3f %9.1f %8.3f %9.1f %9.2f\n", l, mb[l], c[l],
                (c[l] > 0 ? mb[l] / c[l] : 0), w[l], rss[l], rss[l] / mb[l]
        }
        print ""
        for (i = 1; i <= count; ++i) {
            l = order[i]
            if (l !~ /^new:/ || l ~ /tiny/)
                continue
            goal = l ~ /rtf-text/ ? 500 : l ~ /text-rtf/ ? 200 : 0
            speed = mb[l] / c[l]
            printf "%-24s %7.1f MB/s CPU", l, speed
            if (goal)
                printf " (goal >= %d: %s)", goal, (speed >= goal ? "met" : "NOT met")
            printf ";  peak RSS %.2fx input (goal <= 2: %s)", rss[l] / mb[l], (rss[l] / mb[l] <= 2 ? "met" : "NOT met")
            o = l; sub(/^new:/, "old:", o)
            if (o in seen)
                printf ";  against the baseline: %.2fx faster, %.2fx the memory", c[o] / c[l], rss[l] / rss[o]
            printf "\n"
        }
        if ("new:rtf-text-tiny" in seen)
            printf "\nQuillet on a one-line note: %.3f s CPU, peak RSS %.1f MB (the fixed cost of the process)\n",
                c["new:rtf-text-tiny"], rss["new:rtf-text-tiny"]
        if ("pandoc-5MB" in seen)
            printf "pandoc on the 5 MB note: %.2fx the CPU time of Quillet\n", c["pandoc-5MB"] / c["new:rtf-text-5MB"]
        if ("libreoffice-5MB" in seen)
            printf "LibreOffice on the 5 MB note: %.2fx the CPU time of Quillet\n", c["libreoffice-5MB"] / c["new:rtf-text-5MB"]
        b = "new:rtf-text-big"; s = "new:rtf-text-5MB"
        printf "linearity: the big note took %.2fx the CPU time of the 5 MB one for %.2fx the input (ideal: equal)\n",
            c[b] / c[s], mb[b] / mb[s]
    }' "$RESULTS"
