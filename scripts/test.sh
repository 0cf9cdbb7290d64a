#!/usr/bin/env bash
# Builds and runs the whole test suite. Usage: scripts/test.sh [debug|release|asan]
# GS_WERROR=ON turns warnings into errors (CI sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
./scripts/setup.sh
cmake --preset "$preset" -DGS_WERROR="${GS_WERROR:-OFF}" >/dev/null
# One compile or link of the sanitizer build takes up to 1.5 GB: a small machine builds fewer at once.
jobs=$(awk '/MemAvailable/ {print int($2 / 1500000)}' /proc/meminfo)
[ "$jobs" -lt 1 ] && jobs=1
[ "$jobs" -gt "$(nproc)" ] && jobs=$(nproc)
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$(nproc)"
