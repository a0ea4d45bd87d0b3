#!/usr/bin/env bash
# The tab-file cipher against openssl on the same file: Quillet's EncryptTabFile and DecryptTabFile
# (bench_cipher_file, one process per pass, reading and writing real files) and
# `openssl enc -bf-cbc` / `openssl enc -d -bf-cbc` on the same random note, run alternately in
# one run, so both see the same machine. What is compared: CPU time (user + system) and peak
# resident memory of each whole process, from /usr/bin/time -v; the median of the runs counts.
# The ratio is openssl's CPU time over Quillet's: above 1 means Quillet is faster.
#
# Both sides run Blowfish in CBC mode over the whole file: Quillet with its key from a password
# (its file format adds a 12-byte header and zero padding), openssl with a fixed 128-bit key and
# IV given as -K/-iv (no key derivation) and its own padding. Outputs differ by under 20 bytes.
#
# Usage: bench/cipher.sh
#   QUILLET_BENCH_BUILD  build folder (default build-bench, Release, like the other scripts here)
#   QUILLET_BENCH_TOOL   a ready bench_cipher_file to time instead of building one (for example
#                        one built from an earlier commit, to compare before and after)
#   QUILLET_BENCH_MB     size of the note in MiB (default 64)
#   QUILLET_BENCH_RUNS   rounds (default 7); each round runs all four passes, the order of
#                        Quillet and openssl swapped every other round
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${QUILLET_BENCH_BUILD:-build-bench}
MB=${QUILLET_BENCH_MB:-64}
RUNS=${QUILLET_BENCH_RUNS:-7}

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
scripts/deps.sh run >/dev/null
for tool in time openssl; do
    probe=/usr/bin/$tool
    if [ ! -x "$probe" ]; then
        echo "Installing: $tool"
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "$tool" >/dev/null
    fi
done

if [ -n "${QUILLET_BENCH_TOOL:-}" ]; then
    TOOL=$(readlink -f "$QUILLET_BENCH_TOOL")
else
    build_log=$(mktemp /tmp/quillet-cipher-build.XXXXXX)
    if ! { cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_TESTS=OFF &&
        cmake --build "$BUILD" --target bench_cipher_file; } >"$build_log" 2>&1; then
        tail -30 "$build_log" >&2
        echo "cipher: the Release build failed (log: $build_log)" >&2
        exit 1
    fi
    rm -f "$build_log"
    TOOL=$(readlink -f "$BUILD/bench/bench_cipher_file")
fi

# Debian 12's OpenSSL 3 keeps Blowfish in its legacy provider.
OPENSSL=(openssl enc -provider legacy -provider default -bf-cbc
    -K 00112233445566778899aabbccddeeff -iv 0001020304050607)
if ! echo x | "${OPENSSL[@]}" >/dev/null 2>&1; then
    echo "cipher: openssl cannot run bf-cbc here" >&2
    exit 1
fi

TMP=$(mktemp -d /tmp/quillet-cipher.XXXXXX)
trap 'rm -rf "$TMP"' EXIT
head -c "$((MB * 1024 * 1024))" /dev/urandom >"$TMP/note.txt"
PASSWORD="benchmark password"

# Reference outputs, and a check that both tools give the note back whole.
"$TOOL" encrypt "$TMP/note.txt" "$TMP/q.enc" "$PASSWORD"
"$TOOL" decrypt "$TMP/q.enc" "$TMP/q.txt" "$PASSWORD"
"${OPENSSL[@]}" -in "$TMP/note.txt" -out "$TMP/o.enc"
"${OPENSSL[@]}" -d -in "$TMP/o.enc" -out "$TMP/o.txt"
cmp -s "$TMP/note.txt" "$TMP/q.txt" || { echo "cipher: Quillet did not give the note back" >&2; exit 1; }
cmp -s "$TMP/note.txt" "$TMP/o.txt" || { echo "cipher: openssl did not give the note back" >&2; exit 1; }

RESULTS=$TMP/results # label, CPU seconds, wall seconds, peak RSS kB

# measure LABEL COMMAND...
measure() {
    local label=$1
    shift
    if ! /usr/bin/time -v -o "$TMP/time.txt" "$@" >/dev/null 2>"$TMP/err.txt"; then
        echo "$label: failed" >&2
        cat "$TMP/err.txt" "$TMP/time.txt" >&2
        exit 1
    fi
    awk -v label="$label" -F': ' '
        /User time/ { user = $2 }
        /System time/ { sys = $2 }
        /Elapsed \(wall clock\)/ { n = split($2, t, ":"); wall = 0; for (i = 1; i <= n; i++) wall = wall * 60 + t[i] }
        /Maximum resident set size/ { rss = $2 }
        END { printf "%s %.3f %.3f %d\n", label, user + sys, wall, rss }' "$TMP/time.txt" >>"$RESULTS"
}

quillet_encrypt() { measure quillet-encrypt "$TOOL" encrypt "$TMP/note.txt" "$TMP/run.enc" "$PASSWORD"; }
openssl_encrypt() { measure openssl-encrypt "${OPENSSL[@]}" -in "$TMP/note.txt" -out "$TMP/run.enc"; }
quillet_decrypt() { measure quillet-decrypt "$TOOL" decrypt "$TMP/q.enc" "$TMP/run.txt" "$PASSWORD"; }
openssl_decrypt() { measure openssl-decrypt "${OPENSSL[@]}" -d -in "$TMP/o.enc" -out "$TMP/run.txt"; }

echo "Note: $MB MiB of random bytes; $RUNS rounds, alternating Quillet and openssl"
for ((round = 1; round <= RUNS; round++)); do
    if ((round % 2)); then
        quillet_encrypt; openssl_encrypt; quillet_decrypt; openssl_decrypt
    else
        openssl_encrypt; quillet_encrypt; openssl_decrypt; quillet_decrypt
    fi
    rm -f "$TMP/run.enc" "$TMP/run.txt"
done

awk '
    function median(list, n,    i, j, t, a) {
        n = split(list, a, " ")
        for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { cpu[$1] = cpu[$1] " " $2; wall[$1] = wall[$1] " " $3; if ($4 > rss[$1]) rss[$1] = $4 }
    END {
        printf "%-16s %10s %10s %14s\n", "pass", "CPU s", "wall s", "peak RSS MiB"
        split("quillet-encrypt openssl-encrypt quillet-decrypt openssl-decrypt", order, " ")
        for (k = 1; k <= 4; k++) {
            p = order[k]; c[p] = median(cpu[p]); w[p] = median(wall[p])
            printf "%-16s %10.3f %10.3f %14.1f\n", p, c[p], w[p], rss[p] / 1024
        }
        printf "\nCPU ratio openssl / Quillet (median; above 1 = Quillet faster)\n"
        printf "  encrypt: %.2fx   decrypt: %.2fx\n", c["openssl-encrypt"] / c["quillet-encrypt"], c["openssl-decrypt"] / c["quillet-decrypt"]
        printf "Wall ratio: encrypt %.2fx   decrypt %.2fx\n", w["openssl-encrypt"] / w["quillet-encrypt"], w["openssl-decrypt"] / w["quillet-decrypt"]
    }' "$RESULTS"
