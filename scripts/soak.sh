#!/usr/bin/env bash
# Soak: one headless autoplay process wins LEVELS levels in a row on a fresh store, while its
# resident memory is sampled at every game-flow state it prints (which carries the game time).
# Prints the growth per game-hour, by a least-squares fit after a warm-up, and fails above the
# limit.
#
#   scripts/soak.sh [LEVELS] [LIMIT_KB_PER_GAME_HOUR]     (defaults: 1000 levels, 1024 kB)
#   scripts/soak.sh 20000                                  a long soak: about eleven game-hours
set -euo pipefail
cd "$(dirname "$0")/.."
levels="${1:-1000}"
limit_kb="${2:-1024}"
game="${GEARSTACK:-./build/release/gearstack}"
if [ -z "${GEARSTACK:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target gearstack >/dev/null
fi

dir="$(mktemp -d /tmp/gs-soak-XXXXXX)"
trap 'rm -rf "$dir"' EXIT
samples="$dir/samples"
: >"$samples"

exec 3< <(exec "$game" --headless --autoplay --levels "$levels" --seed 1 --prefs "$dir/prefs.db" 2>"$dir/stderr")
pid=$!
won=0
# "[   55.85s] SGameLevelPlay": the game time (unscaled, seconds) and the process's RSS then.
while IFS= read -r line; do
  case "$line" in
  "autoplay: won level"*) won=$((won + 1)) ;;
  "["*"s] S"*)
    t="${line#[}"
    t="${t%%s]*}"
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$rss" ] && echo "${t// /} $rss" >>"$samples"
    ;;
  esac
done <&3
exec 3<&-
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "soak: the game exited with $status after $won levels" >&2
  tail -5 "$dir/stderr" >&2
  exit 1
fi

# Growth: the slope of RSS over game time, leaving out the first fifth (caches and pools filling).
awk -v levels="$won" -v limit="$limit_kb" '
  { t[NR] = $1; r[NR] = $2 }
  END {
    if (NR < 10) { print "soak: too few samples (" NR ")"; exit 1 }
    start = t[1] + (t[NR] - t[1]) / 5
    for (i = 1; i <= NR; ++i) if (t[i] >= start) { n++; sx += t[i]; sy += r[i]; sxx += t[i] * t[i]; sxy += t[i] * r[i] }
    slope = (n * sxy - sx * sy) / (n * sxx - sx * sx)   # kB per game-second
    perHour = slope * 3600
    printf "soak: %d levels won in %.2f game-hours; RSS %.1f MB at start, %.1f MB at the end\n", levels, t[NR] / 3600, r[1] / 1024, r[NR] / 1024
    printf "soak: growth %.1f kB per game-hour after the warm-up (limit %d kB)\n", perHour, limit
    if (perHour > limit) { print "soak: FAILED: memory grows"; exit 1 }
  }' "$samples"
