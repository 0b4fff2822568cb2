#!/usr/bin/env bash
# What the tablebases cost and bring. The middlegame bench must run at the same speed with
# tables configured (no probe is made there: too many pieces); the endgame searches show
# the probes inside the tree (positions one capture away from the tables).
# Usage: bench/tablebase.sh [engine binary] [syzygy directory] [depth]
set -euo pipefail
engine=${1:-build/quorvik}
tables=${2:-../shared/syzygy}
depth=${3:-16}

# Sends the lines, then waits for the line that ends the answer before sending quit: a
# quit that is already waiting would stop the search at once.
run_until() {
  local last=$1 line
  shift
  coproc ENGINE { "$engine" 2>/dev/null; }
  engine_pid=$ENGINE_PID  # bash unsets ENGINE_PID once it reaps the engine
  printf '%s\n' "$@" >&"${ENGINE[1]}"
  while IFS= read -r line <&"${ENGINE[0]}"; do
    echo "$line"
    [[ $line == "$last"* ]] && break
  done
  echo quit >&"${ENGINE[1]}"
  wait "$engine_pid" 2>/dev/null || true
}

bench_line() {  # prints "nodes nps" of `bench 10`, optionally with tables
  run_until "NPS" "$@" "bench 10" | awk '/^Nodes/ {n=$3} /^NPS/ {s=$3} END {print n, s}'
}

echo "== Middlegame bench (depth 10), best of 3 =="
for label in without with; do
  setup="isready"
  [ "$label" = with ] && setup="setoption name SyzygyPath value $tables"
  best=0 nodes=0
  for _ in 1 2 3; do
    read -r n s < <(bench_line "$setup")
    nodes=$n
    [ "$s" -gt "$best" ] && best=$s
  done
  echo "tables $label: nodes $nodes, best $best nodes/s"
done

echo "== Endgame searches (go depth $depth) =="
positions=(
  "8/8/4k3/8/2R5/8/3PK1r1/8 w - - 0 1"       # KRP v KR plus a capture away
  "8/5k2/8/3Q4/8/8/1q3PK1/8 w - - 0 1"       # KQP v KQ
  "8/8/1p6/8/4k3/8/1P3K2/2B5 w - - 0 1"      # KBP v KP
  "8/6k1/8/8/3K4/8/2r2PP1/5R2 w - - 0 1"     # KRPP v KR
)
for label in without with; do
  setup="isready"
  [ "$label" = with ] && setup="setoption name SyzygyPath value $tables"
  total_nodes=0 total_ms=0
  for fen in "${positions[@]}"; do
    out=$(run_until bestmove "$setup" "position fen $fen" "go depth $depth")
    last=$(grep '^info depth' <<<"$out" | tail -n 1)
    nodes=$(awk '{for (i = 1; i < NF; i++) if ($i == "nodes") print $(i + 1)}' <<<"$last")
    ms=$(awk '{for (i = 1; i < NF; i++) if ($i == "time") print $(i + 1)}' <<<"$last")
    score=$(awk '{for (i = 1; i < NF; i++) if ($i == "score") print $(i + 1), $(i + 2)}' <<<"$last")
    best=$(grep '^bestmove' <<<"$out" | awk '{print $2}')
    printf '  tables %-7s %-42s %9s nodes %6s ms  score %-10s best %s\n' "$label" "$fen" "$nodes" "$ms" "$score" "$best"
    total_nodes=$((total_nodes + nodes))
    total_ms=$((total_ms + ms))
  done
  echo "tables $label: $total_nodes nodes in $total_ms ms"
done
