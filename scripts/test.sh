#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs every test: unit, app and e2e.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_WERROR=$werror \
    -DQUILLET_BUILD_BENCH=OFF >/dev/null
cmake --build build-test -j"$(nproc)"
cd build-test
ctest --output-on-failure -j"$(nproc)" -LE e2e "$@"
# The end-to-end run drives a real X server and window manager; on a loaded machine the window
# manager can die under it, so a failed run gets one more try.
ctest --output-on-failure -L e2e --repeat until-pass:2 "$@"
