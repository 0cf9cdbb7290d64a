#!/usr/bin/env bash
# Fuzzes the data-file loader (fuzz/loader_fuzz.cpp) with libFuzzer under ASan and UBSan, built
# by clang 14 with the fuzz preset and seeded with every file under assets/. Any finding (a
# crash, a sanitizer report, a leak, an input slower than 10 s) fails the run; its input is kept
# under build/fuzz/findings/.
#
#   scripts/fuzz.sh [SECONDS] [JOBS]     (defaults: 60 s, one job)
#   scripts/fuzz.sh 600                  the long form: ten minutes
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${2:-1}"
./scripts/setup-tools.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target loader_fuzz

out=build/fuzz
seeds="$out/seeds"
rm -rf "$seeds" && mkdir -p "$seeds" "$out/corpus" "$out/findings"
# Flat copies of the seed files, named after their paths.
find assets -type f | while read -r f; do cp "$f" "$seeds/$(echo "$f" | tr '/' '_')"; done

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
parallel=()
# Several jobs log to fuzz-<n>.log in the working folder: keep those under build/.
[ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
status=0
(cd "$out" && ./fuzz/loader_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  "${parallel[@]}" -artifact_prefix=findings/ corpus seeds) || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz: FAILED: a finding; its input is in $out/findings/" >&2
  ls -1 "$out/findings" >&2 || true
  exit 1
fi
echo "fuzz: no finding in ${seconds} s"
