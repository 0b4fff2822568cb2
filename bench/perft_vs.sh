#!/usr/bin/env bash
# The perft suite (the six `perfttest` positions to their depths) in this build and in
# another engine, run alternately so that both see the same load. Each run starts the
# engine, waits for `readyok`, and times from there to the sixth count, so start-up is not
# in the figure. Quorvik builds are asked with `perft N`, any other UCI engine with
# `go perft N`; every count is checked against the suite's.
# Usage: bench/perft_vs.sh [other engine] [pairs] [this engine]
# Without another engine, a `stockfish` found on PATH is used; failing that, give a Quorvik
# binary (an older build) to compare with.
set -euo pipefail
other=${1:-$(command -v stockfish || true)}
pairs=${2:-5}
this=${3:-build/quorvik}
if [ -z "$other" ]; then
  echo "usage: $0 <other engine> [pairs] [this engine]  (no stockfish on PATH)" >&2
  exit 2
fi

# The rows of the built-in suite: FEN, depth, expected count.
suite=(
  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1|5|4865609"
  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|5|193690690"
  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1|6|11030083"
  "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1|5|15833292"
  "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8|5|89941194"
  "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/p1NP1N2/1PP1QPPP/R4RK1 w - - 0 10|5|180719404"
)

now_ns() { date +%s%N; }

# Prints the milliseconds that one engine takes for the suite, or fails on a wrong count.
suite_ms() {
  local engine=$1 line command="go perft" start row fen depth expected count
  coproc ENGINE { "$engine" 2>/dev/null; }
  engine_pid=$ENGINE_PID  # bash unsets ENGINE_PID once it reaps the engine
  printf 'uci\n' >&"${ENGINE[1]}"
  while IFS= read -r line <&"${ENGINE[0]}"; do
    [[ $line == "id name Quorvik"* ]] && command="perft"
    [[ $line == uciok* ]] && break
  done
  printf 'isready\n' >&"${ENGINE[1]}"
  while IFS= read -r line <&"${ENGINE[0]}"; do [[ $line == readyok* ]] && break; done
  start=$(now_ns)
  for row in "${suite[@]}"; do
    IFS='|' read -r fen depth expected <<<"$row"
    printf 'position fen %s\n%s %s\n' "$fen" "$command" "$depth" >&"${ENGINE[1]}"
    count=""
    while IFS= read -r line <&"${ENGINE[0]}"; do
      if [[ $line =~ ^(Total|Nodes\ searched):\ *([0-9]+) ]]; then
        count=${BASH_REMATCH[2]}
        break
      fi
    done
    if [ "$count" != "$expected" ]; then
      echo "$engine: got '$count' instead of $expected for $fen" >&2
      kill "$engine_pid" 2>/dev/null || true
      return 1
    fi
  done
  echo $((($(now_ns) - start) / 1000000))
  printf 'quit\n' >&"${ENGINE[1]}"
  wait "$engine_pid" 2>/dev/null || true
}

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# The ratio of each pair is taken before the median: the two runs of a pair share the
# machine's load of the moment.
this_times=() other_times=() ratios=()
for i in $(seq "$pairs"); do
  # The order alternates too, so neither engine always runs first in a pair.
  if [ $((i % 2)) -eq 1 ]; then
    a=$(suite_ms "$this")
    b=$(suite_ms "$other")
  else
    b=$(suite_ms "$other")
    a=$(suite_ms "$this")
  fi
  this_times+=("$a") other_times+=("$b")
  ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.4f", a / b}')")
  echo "pair $i: this $a ms, other $b ms, ratio ${ratios[-1]}"
done
echo "median over $pairs pairs: this $(median "${this_times[@]}") ms, other $(median "${other_times[@]}") ms" \
  "(496080272 leaves)"
awk -v r="$(median "${ratios[@]}")" 'BEGIN {
  printf "median ratio: this build takes %.3f of the other engine'"'"'s time (%.2f times as fast)\n", r, 1 / r
}'
