#!/usr/bin/env bash
# Bench speed of each QUORVIK_ARCH target against native. Builds the four targets in
# temporary trees, then runs `quorvik bench` with each in turn, round after round, so that
# the load of a shared machine falls on all of them alike; prints each target's median
# nodes per second and its ratio to native. With a style (NNUE, say) the bench runs under
# it, which also checks that every target's kernels give the same node count.
# Usage: bench/targets.sh [rounds] [depth] [style]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds=${1:-10}
depth=${2:-13}
style=${3:-}
targets=(native x86-64 x86-64-v2 x86-64-v3)

# The bench at the engine's prompt under a style. quit is sent only after the summary: the
# search's poller would take a quit already waiting for a stop.
styled_bench() {
  local line pid
  coproc ENGINE { "$1" 2>/dev/null; }
  # Kept now: bash unsets ENGINE_PID once it reaps the engine.
  pid=$ENGINE_PID
  printf 'setoption name Style value %s\nbench %s\n' "$style" "$depth" >&"${ENGINE[1]}"
  while IFS= read -r line <&"${ENGINE[0]}"; do
    echo "$line"
    case "$line" in NPS*) break ;; esac
  done
  echo quit >&"${ENGINE[1]}"
  wait "$pid" 2>/dev/null || true
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for t in "${targets[@]}"; do
  cmake -S "$root" -B "$work/$t" -DCMAKE_BUILD_TYPE=Release -DQUORVIK_TESTS=OFF -DQUORVIK_ARCH="$t" >/dev/null
  cmake --build "$work/$t" --target quorvik -j "$(nproc)" >/dev/null
done

for _ in $(seq "$rounds"); do
  for t in "${targets[@]}"; do
    if [ -n "$style" ]; then
      styled_bench "$work/$t/quorvik"
    else
      "$work/$t/quorvik" bench "$depth" 2>/dev/null
    fi | awk -v t="$t" '/^Nodes/ {n=$3} /^NPS/ {print t, n, $3}'
  done
done >"$work/runs"

# Median of each target's runs; the node counts must agree, since the target may change
# only the speed.
awk -v order="${targets[*]}" '
  { nps[$1] = nps[$1] " " $3; nodes[$2] = 1 }
  END {
    n = split(order, names, " ")
    for (i = 1; i <= n; ++i) {
      m = split(substr(nps[names[i]], 2), v, " ")
      for (a = 1; a <= m; ++a) for (b = a + 1; b <= m; ++b) if (v[b] < v[a]) { x = v[a]; v[a] = v[b]; v[b] = x }
      median[i] = (m % 2) ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
    }
    for (i = 1; i <= n; ++i) printf "%-10s median %9d nodes/s  ratio to native %.3f\n", names[i], median[i], median[i] / median[1]
    for (k in nodes) c++
    if (c != 1) print "node counts differ between targets!"; else for (k in nodes) print "every target: " k " nodes"
  }' "$work/runs"
echo "($rounds rounds of bench $depth${style:+ under Style $style}, targets in turn)"
