#!/usr/bin/env bash
# Builds and runs the whole test suite. Usage: scripts/test.sh [debug|release|asan]
# GS_WERROR=ON turns warnings into errors (CI sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
./scripts/setup.sh
cmake --preset "$preset" -DGS_WERROR="${GS_WERROR:-OFF}" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
