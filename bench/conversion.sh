#!/usr/bin/env bash
# Batch conversion speed: "quillet /in.rtf/out.txt" on a 50 MB and a 5 MB note, and on the 5 MB
# note the same job by pandoc and by LibreOffice when they are installed. Prints seconds, MB/s of
# RTF read, peak resident memory, the ratios against Quillet, and how the time grows from 5 MB to
# 50 MB (10x the input should take about 10x the time).
#
# Usage: bench/conversion.sh
#   QUILLET_BENCH_BUILD  build folder (default build-bench, Release, like bench/startup.sh)
#   QUILLET_BENCH_DATA   where the generated notes are kept between runs (default
#                        /tmp/quillet-bench-rtf); they are made by bench/make-big-rtf.py, which
#                        needs pandoc and python3, and remade when that script changes
#   QUILLET_BENCH_RUNS   runs of each Quillet conversion (default 3): the fastest counts, as the
#                        machine may be busy; pandoc and LibreOffice take long enough to run once
# MB is 10^6 bytes. The inputs are read once into the page cache first.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${QUILLET_BENCH_BUILD:-build-bench}
DATA=${QUILLET_BENCH_DATA:-/tmp/quillet-bench-rtf}
RUNS=${QUILLET_BENCH_RUNS:-3}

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
BIG=note-50mb-$stamp.rtf
for pair in "5:$SMALL" "50:$BIG"; do
    if [ ! -s "$DATA/${pair#*:}" ]; then
        echo "Generating ${pair%%:*} MB note in $DATA (once)..."
        bench/make-big-rtf.py "${pair%%:*}" "$DATA/${pair#*:}"
    fi
done

TMP=$(mktemp -d /tmp/quillet-conversion.XXXXXX)
trap 'rm -rf "$TMP"' EXIT
cat "$DATA/$SMALL" "$DATA/$BIG" >/dev/null

bytes() { stat -c %s "$1"; }
RESULTS=$TMP/results # label, input bytes, seconds, peak RSS kB

# measure LABEL INPUT OUTPUT COMMAND...: runs the command in $DATA, where the input sits, and
# records its wall time and peak RSS; the output must exist and hold something afterwards.
measure() {
    local label=$1 input=$2 output=$3
    shift 3
    rm -f "$output"
    local start end
    start=$(date +%s.%N)
    if ! (cd "$DATA" && /usr/bin/time -v -o "$TMP/time.txt" "$@" >"$TMP/out.txt" 2>&1); then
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
    local rss
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$TMP/time.txt")
    echo "$label $(bytes "$DATA/$input") $(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", b - a}') $rss" >>"$RESULTS"
    echo "  $label: $(bytes "$output") bytes of text written"
}

echo "Quillet ($QUILLET), best of $RUNS"
# A one-line note shows what the process costs before any input: on small inputs that fixed part
# dominates the memory per MB.
printf '{\\rtf1\\ansi one line\\par}' >"$DATA/note-tiny.rtf"
# The command line splits at "/", so the names are plain names in the current folder.
for _ in $(seq "$RUNS"); do
    measure quillet-50MB "$BIG" "$DATA/out-quillet-50.txt" "$QUILLET" "/$BIG/out-quillet-50.txt"
    measure quillet-5MB "$SMALL" "$DATA/out-quillet-5.txt" "$QUILLET" "/$SMALL/out-quillet-5.txt"
    measure quillet-tiny note-tiny.rtf "$DATA/out-quillet-tiny.txt" "$QUILLET" /note-tiny.rtf/out-quillet-tiny.txt
done

if command -v pandoc >/dev/null; then
    echo "pandoc $(pandoc --version | head -1 | cut -d' ' -f2)"
    measure pandoc-5MB "$SMALL" "$DATA/out-pandoc-5.txt" pandoc -f rtf -t plain "$SMALL" -o out-pandoc-5.txt
else
    echo "pandoc: not installed, skipped"
fi

if command -v soffice >/dev/null; then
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
awk '
    # A label measured more than once keeps its fastest time and its highest peak.
    !($1 in index_of) { n = ++count; index_of[$1] = n; label[n] = $1; mb[n] = $2 / 1e6; secs[n] = $3; rss[n] = $4 / 1000; next }
    { n = index_of[$1]; if ($3 < secs[n]) secs[n] = $3; if ($4 / 1000 > rss[n]) rss[n] = $4 / 1000 }
    END {
        printf "%-17s %8s %9s %9s %12s %11s %11s %11s\n", "run", "input MB", "seconds", "MB/s",
            "peak RSS MB", "RSS/input", "t/Quillet", "RSS/Quillet"
        q = index_of["quillet-5MB"]
        for (i = 1; i <= count; ++i) {
            if (label[i] == "quillet-tiny")
                continue
            printf "%-17s %8.1f %9.3f %9.1f %12.1f %11.2f", label[i], mb[i], secs[i],
                mb[i] / secs[i], rss[i], rss[i] / mb[i]
            if (label[i] ~ /-5MB$/)
                printf " %11.2f %11.2f", secs[i] / secs[q], rss[i] / rss[q]
            printf "\n"
        }
        print ""
        print "(t/Quillet and RSS/Quillet: against Quillet on the same 5 MB note; above 1 means Quillet is faster or smaller)"
        print ""
        t = index_of["quillet-tiny"]
        printf "Quillet on a one-line note: %.3f s, peak RSS %.1f MB (the fixed cost of the process)\n\n", secs[t], rss[t]
        for (i = 1; i <= count; ++i) {
            if (label[i] !~ /^quillet-[0-9]/)
                continue
            speed = mb[i] / secs[i]
            printf "%-17s speed %7.1f MB/s (target >= 100): %s;  peak RSS %.2fx input (target <= 2): %s\n",
                label[i], speed, (speed >= 100 ? "met" : "NOT met"), rss[i] / mb[i], \
                (rss[i] / mb[i] <= 2 ? "met" : "NOT met")
        }
        b = index_of["quillet-50MB"]
        printf "linearity: 50 MB took %.2fx the time of 5 MB for %.2fx the input (ideal: equal)\n",
            secs[b] / secs[q], mb[b] / mb[q]
    }' "$RESULTS"
