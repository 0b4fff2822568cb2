#!/usr/bin/env bash
# The instructions one bench executes in each of two or more builds of the browser engine
# (quorvik.js or quorvik-mt.js, with their wasm beside them), under Node and valgrind's
# callgrind. On a loaded machine wall-clock figures cannot tell builds a few per cent apart;
# an instruction count is far steadier, though runs of one build still differ by a few per
# cent (V8 compiles and collects in the background), so take the median of some rounds.
# V8 compiles all code with its optimising compiler at the start, so the count is that of
# the code a long search runs, and the run with one bench is subtracted from the run with
# two, leaving start-up and compilation out. The builds run in turn, ROUNDS times (default 1). The threaded engine's counts vary with
# its threads' scheduling under valgrind and compare badly; use it for the single-threaded
# engine. An instruction count is no time: a locked or a slow instruction counts as one.
#
#   bench/web_instructions.sh [--style pesto|nnue] [--depth N] [--rounds N] ENGINE.js...
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/lib.sh"

style=pesto depth="" rounds=1
while [ $# -gt 0 ]; do
  case "$1" in
    --style) style="$2"; shift 2 ;;
    --depth) depth="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "usage: bench/web_instructions.sh [--style pesto|nnue] [--depth N] [--rounds N] ENGINE.js..." >&2; exit 2; }
case "$style" in
  # Depths whose benches take well under a minute under valgrind.
  pesto) setup="" depth="${depth:-9}" ;;
  nnue) setup="setoption name Style value NNUE" depth="${depth:-8}" ;;
  *) echo "web_instructions: --style is pesto or nnue, not $style" >&2; exit 2 ;;
esac

require_packages valgrind nodejs
web_node_env

# The instructions of a run of the engine on these lines, then quit.
instructions() {
  local engine="$1" log
  shift
  log="$(mktemp)"
  printf '%s\n' "$@" quit | valgrind --tool=callgrind --smc-check=all-non-file --callgrind-out-file=/dev/null \
    "${WASM_NODE[@]}" --no-liftoff --no-wasm-dynamic-tiering "$engine" >"$log" 2>&1 || true
  local count
  count="$(sed -n 's/^==[0-9]*== Collected : *//p' "$log")"
  rm -f "$log"
  [ -n "$count" ] || { echo "web_instructions: no count from $engine" >&2; exit 1; }
  echo "$count"
}

declare -A counts
for ((round = 0; round < rounds; ++round)); do
  for engine in "$@"; do
    one="$(instructions "$engine" "$setup" "bench $depth")"
    two="$(instructions "$engine" "$setup" "bench $depth" "bench $depth")"
    counts[$engine]+="$((two - one)) "
  done
done

echo "instructions of one bench $depth ($style), $rounds round(s), the builds in turn"
first=""
for engine in "$@"; do
  # The median over the rounds, and its ratio to the first build's.
  median="$(printf '%s\n' ${counts[$engine]} | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')"
  [ -n "$first" ] || first="$median"
  awk -v e="$engine" -v m="$median" -v f="$first" -v all="${counts[$engine]}" \
    'BEGIN { printf "  %-40s %8.1f M  (%.3f of the first; rounds: %s)\n", e, m / 1e6, m / f, all }'
done
