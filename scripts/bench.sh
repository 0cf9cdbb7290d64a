#!/usr/bin/env bash
# The frame budget in one run: the full garage's frames, then the scaling benchmarks side by
# side (1 vs 20 ropes, a ray cast in a still vs a moving world, 30 vs 200 agents, a navigation
# rebuild after one obstacle moves vs a full build, the UI unchanged vs changed).
#
#   scripts/bench.sh          release build, then every figure (a few minutes)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target garage_bench physics_bench nav_bench ui_bench >/dev/null
bin=./build/release/bench

echo "== the full garage, 600 frames headless on the virtual clock"
# The level's own log (quests, states) is left out, unless the run fails.
log="$(mktemp /tmp/gs-bench-XXXXXX)"
trap 'rm -f "$log"' EXIT
if ! "$bin/garage_bench" 2>"$log" | sed -n '/^store:/,$p'; then
  tail -20 "$log"
  exit 1
fi

echo
echo "== physics: 1 vs 20 ropes; ray casts in a still vs a moving world; a swinging chain by island vs whole world"
"$bin/physics_bench" --benchmark_filter='BM_RopeFrames/(1|20)$|BM_Raycasts|BM_RopeAmongCrates'

echo
echo "== navigation: a full build vs a rebuild after one obstacle moves; crowds of 30 vs 200"
"$bin/nav_bench" --benchmark_filter='FullBuild|LevelLoadBuild|RebuildAfterOneObstacle|BM_NavCrowdFrame/(30|200)$'

echo
echo "== UI: a HUD of 20 and 200 rows, unchanged, one label changed, all changed; drawn and headless"
"$bin/ui_bench" --benchmark_filter='BM_UiFrame'
