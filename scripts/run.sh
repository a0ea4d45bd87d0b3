#!/usr/bin/env bash
# Installs what the build needs, builds a Release and starts Quillet from build-release/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_TESTS=OFF -DQUILLET_BUILD_BENCH=OFF >/dev/null
cmake --build build-release --target quillet
exec build-release/quillet "$@"
