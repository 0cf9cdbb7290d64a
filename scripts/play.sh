#!/usr/bin/env bash
# Builds the game and starts it: in a window where there is a display,
# otherwise as a headless autoplay run. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target gearstack
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/release/gearstack "$@"
else
  exec ./build/release/gearstack --headless --autoplay "$@"
fi
