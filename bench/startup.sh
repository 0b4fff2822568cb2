#!/usr/bin/env bash
# Time from starting the engine to its first "uciok", magic search and all start-up tables
# included. Usage: bench/startup.sh [engine binary] [runs]
set -euo pipefail
engine=${1:-build/quorvik}
runs=${2:-20}
best=""
total=0
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  printf 'uci\n' | "$engine" | grep -q -m1 '^uciok'
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  total=$((total + ms))
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done
echo "start-up to uciok: best ${best} ms, mean $((total / runs)) ms over ${runs} runs"
