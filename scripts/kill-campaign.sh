#!/usr/bin/env bash
# Kill campaign: N runs of the headless autoplay on one store, each killed with SIGKILL at a
# random moment. After every kill the store must
#   - pass SQLite's integrity check and still be read by the game (never moved aside),
#   - have no saved value going back: "Level", node levels ("building_…", "node_…") and the
#     money counts never fall; "QuestProgress" and "StartAmount" never fall within a level;
#     no key disappears,
#   - add up: for every currency, balance + spent + cleared = earned, so balance + spent never
#     exceeds what was earned (the game runs with --audit-money, which counts beside the balance).
#
#   scripts/kill-campaign.sh [KILLS] [MAX_MS]     (defaults: 200 kills, each within 800 ms)
#   scripts/kill-campaign.sh 10000                a long campaign (about two hours)
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-200}"
max_ms="${2:-800}"
game="${GEARSTACK:-./build/release/gearstack}"
if [ -z "${GEARSTACK:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target gearstack >/dev/null
fi
command -v sqlite3 >/dev/null || { echo "kill-campaign: needs the sqlite3 shell (scripts/setup-tools.sh)" >&2; exit 2; }

dir="$(mktemp -d /tmp/gs-kill-XXXXXX)"
store="$dir/prefs.db"
keep=0
trap '[ "$keep" = 1 ] || rm -rf "$dir"' EXIT

fail() {
  keep=1
  echo "kill-campaign: FAILED after kill $1: $2" >&2
  echo "kill-campaign: the store and the dumps are kept in $dir" >&2
  exit 1
}

# A store killed before its first commit may have no table yet: it holds nothing.
has_table() { [ -n "$(sqlite3 -batch -noheader "$store" "SELECT name FROM sqlite_master WHERE name = 'prefs'")" ]; }
dump() {
  has_table || return 0
  sqlite3 -batch -noheader -separator $'\t' "$store" "SELECT key, value FROM prefs ORDER BY key"
}

# One line per currency: guid, balance, earned, spent, cleared.
money() {
  has_table || return 0
  sqlite3 -batch -noheader -separator $'\t' "$store" "
    WITH bal AS (SELECT j.key AS guid, j.value AS amount
                 FROM prefs, json_each(prefs.value) AS j WHERE prefs.key = '___lootable_balance'),
         guids AS (SELECT guid FROM bal UNION
                   SELECT substr(key, instr(substr(key, 7), '.') + 7) FROM prefs WHERE key LIKE 'audit.%')
    SELECT g.guid, COALESCE((SELECT amount FROM bal WHERE bal.guid = g.guid), 0),
           COALESCE((SELECT value FROM prefs WHERE key = 'audit.earned.' || g.guid), 0),
           COALESCE((SELECT value FROM prefs WHERE key = 'audit.spent.' || g.guid), 0),
           COALESCE((SELECT value FROM prefs WHERE key = 'audit.cleared.' || g.guid), 0)
    FROM guids AS g"
}

: >"$dir/before"
# What the game logs when it finds the store damaged or cannot write it.
unreadable='not a readable preference store\|could not save'
started=$(date +%s)
ended_by_itself=0
for ((i = 1; i <= kills; i++)); do
  "$game" --headless --autoplay --levels 1000000 --audit-money --seed "$i" --prefs "$store" \
    >"$dir/out" 2>&1 &
  pid=$!
  ms=$((RANDOM % max_ms + 1))
  sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
  if kill -KILL "$pid" 2>/dev/null; then
    wait "$pid" 2>/dev/null || true
  else
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$i" "the game exited with $status before the kill: $(tail -3 "$dir/out")"
    ended_by_itself=$((ended_by_itself + 1))
  fi
  grep -q "$unreadable" "$dir/out" && fail "$i" "the store was not good: $(grep -m1 "$unreadable" "$dir/out")"
  [ -e "$store" ] || continue # killed before the store was first written

  check=$(sqlite3 -batch -noheader "$store" "PRAGMA integrity_check" 2>&1) || true
  [ "$check" = "ok" ] || fail "$i" "integrity check: $check"
  dump >"$dir/after" || fail "$i" "the store cannot be read"

  # No saved value going back.
  problem=$(awk -F'\t' '
    FILENAME == ARGV[1] { before[$1] = $2; next }
    { after[$1] = $2 }
    END {
      sameLevel = (before["Level"] == after["Level"])
      for (k in before) {
        if (!(k in after)) { print "the key " k " disappeared"; exit }
        if (k ~ /^(Level|building_|node_|audit\.)/ || (sameLevel && (k == "QuestProgress" || k == "StartAmount")))
          if (after[k] + 0 < before[k] + 0) { print k " went back from " before[k] " to " after[k]; exit }
      }
    }' "$dir/before" "$dir/after")
  [ -z "$problem" ] || fail "$i" "$problem"

  # The books add up.
  problem=$(money | awk -F'\t' '
    $2 + $4 > $3 { print $1 ": balance " $2 " + spent " $4 " exceeds earned " $3; exit }
    $2 + $4 + $5 != $3 { print $1 ": balance " $2 " + spent " $4 " + cleared " $5 " != earned " $3; exit }')
  [ -z "$problem" ] || fail "$i" "$problem"
  mv "$dir/after" "$dir/before"
done

# The game still opens the store and plays on from it.
status=0
"$game" --headless --seconds 3 --prefs "$store" >"$dir/out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "final" "the game does not start on the store: $(tail -3 "$dir/out")"
grep -q "$unreadable" "$dir/out" && fail "final" "the store was not good: $(grep -m1 "$unreadable" "$dir/out")"

level=$(sqlite3 -batch -noheader "$store" "SELECT value FROM prefs WHERE key = 'Level'" || true)
echo "kill-campaign: $kills kills in $(($(date +%s) - started)) s (${ended_by_itself} runs ended by themselves)," \
  "level reached $((${level:-0} + 1)); every check held"
money | awk -F'\t' '{ printf "kill-campaign: %s: balance %d, spent %d, cleared %d, earned %d\n", $1, $2, $4, $5, $3 }'
