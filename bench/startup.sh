#!/usr/bin/env bash
# Time from starting the engine to its first "uciok", magic search and all start-up tables
# included. Usage: bench/startup.sh [engine binary] [runs] [other engine binary]
# With a second engine the two start alternately, so that both meet the same machine load,
# and the ratio of their medians is printed as well.
set -euo pipefail
engine=${1:-build/quorvik}
runs=${2:-20}
other=${3:-}

# Milliseconds of one start of the given binary.
start_ms() {
  local start
  start=$(date +%s%N)
  printf 'uci\n' | "$1" | grep -q -m1 '^uciok'
  echo $(( ($(date +%s%N) - start) / 1000000 ))
}

# "best median" of the numbers on standard input.
best_and_median() {
  sort -n | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print v[1], m }'
}

times=()
other_times=()
for _ in $(seq "$runs"); do
  times+=("$(start_ms "$engine")")
  if [ -n "$other" ]; then other_times+=("$(start_ms "$other")"); fi
done

read -r best median < <(printf '%s\n' "${times[@]}" | best_and_median)
echo "$engine: start-up to uciok best ${best} ms, median ${median} ms over ${runs} runs"
if [ -n "$other" ]; then
  read -r other_best other_median < <(printf '%s\n' "${other_times[@]}" | best_and_median)
  echo "$other: start-up to uciok best ${other_best} ms, median ${other_median} ms over ${runs} runs"
  awk -v a="$median" -v b="$other_median" 'BEGIN { printf "median time ratio engine / other: %.3f\n", a / b }'
fi
