#!/usr/bin/env bash
# The packages of the tools beyond the build and the tests: clang 14 with its runtime libraries
# (libFuzzer and the sanitizers) for scripts/fuzz.sh, and the sqlite3 shell with which
# scripts/kill-campaign.sh reads the store.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh clang-14 libclang-rt-14-dev sqlite3
