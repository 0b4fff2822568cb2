#!/usr/bin/env bash
# Self-play under a slow link: both sides are the engine behind bench/lag.sh, which holds
# every bestmove back so that the tournament manager charges the delay to the clock, as
# GUIs that lose time between moves do. Prints the games lost on time and the lowest clock
# any side had left after a move. For development only; the test command never runs it.
#
#   bench/lag_match.sh [--engine BINARY] [--tc TC] [--games N] [--lag MS]
#                      [--overhead MS] [--concurrency N] [--pgn FILE]
#                      [--option NAME=VALUE]...
#
# --engine      the engine (default build/quorvik)
# --tc          time control, seconds+increment (default 30+0)
# --games       number of games, rounded up to an even number (default 20)
# --lag         milliseconds each bestmove is held back (default 150)
# --overhead    the Move Overhead option of both sides (default: not set)
# --concurrency games played at the same time (default 4)
# --pgn         also keep the games in this file
# --option      an engine option of both sides, such as 'Threads=2' (may be repeated)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/bench/lib.sh"
shared="$(cd "$root/.." && pwd)/shared"
fastchess="$shared/tools/fastchess"
openings="$shared/data/openings-8ply.epd"

engine="$root/build/quorvik"
tc="30+0"
games=20
lag=150
overhead=""
engine_options=()
concurrency=4
pgn=""

usage() {
  sed -n '2,18p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --engine) engine="$2"; shift 2 ;;
    --tc) tc="$2"; shift 2 ;;
    --games) games="$2"; shift 2 ;;
    --lag) lag="$2"; shift 2 ;;
    --overhead) overhead="$2"; shift 2 ;;
    --concurrency) concurrency="$2"; shift 2 ;;
    --pgn) pgn="$2"; shift 2 ;;
    --option) engine_options+=("option.$2"); shift 2 ;;
    *) usage ;;
  esac
done

for f in "$fastchess" "$openings" "$engine"; do
  if [ ! -e "$f" ]; then
    echo "missing $f" >&2
    exit 1
  fi
done

engine="$(absolute "$engine")"
if [ -n "$pgn" ]; then pgn="$(absolute "$pgn")"; fi
workdir="$(mktemp -d)"
trap 'rm -rf "$workdir"' EXIT

options=()
if [ -n "$overhead" ]; then options=("option.Move Overhead=$overhead"); fi
options+=("${engine_options[@]}")
rounds=$(( (games + 1) / 2 ))
echo "$rounds openings x 2 colours at $tc, bestmove held back ${lag} ms, Move Overhead ${overhead:-default}," \
  "options: ${engine_options[*]:-none}" >&2
cd "$workdir"
"$fastchess" -engine "cmd=$root/bench/lag.sh" "args=$engine $lag" name=a \
  -engine "cmd=$root/bench/lag.sh" "args=$engine $lag" name=b \
  -each "tc=$tc" "${options[@]}" -rounds "$rounds" -games 2 -repeat -concurrency "$concurrency" \
  -openings "file=$openings" format=epd order=random -srand 3 -pgnout file=games.pgn timeleft=true \
  >match.log 2>&1 || {
  tail -n 20 match.log >&2
  echo "the match did not finish" >&2
  exit 1
}
if [ -n "$pgn" ]; then cp games.pgn "$pgn"; fi

played="$(grep -c '^Finished game' match.log || true)"
# The clock after each move is the comment's tl= field, in seconds.
# awk rather than head takes the first: head would close the pipe early, and under
# pipefail the summary would end there.
lowest="$(grep -o 'tl=[0-9.]*s' games.pgn | tr -d 'tl=s' | sort -g | awk 'NR == 1')"
per_game="$(awk '/^\[Event/{ if (m != "") print m; m = "" } { while (match($0, /tl=[0-9.]+s/)) { v = substr($0, RSTART + 3, RLENGTH - 4) + 0; if (m == "" || v < m) m = v; $0 = substr($0, RSTART + RLENGTH) } } END { if (m != "") print m }' games.pgn | sort -g)"
echo "games: $played"
echo "lost on time or forfeited: $(count_forfeits match.log)"
echo "lowest clock left after a move: ${lowest:-?} s"
echo "lowest clock of each game, median: $(echo "$per_game" | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "?" }') s"
# The lag alone drains a clock without increment: the longest game says how far it reached.
echo "longest game, plies after the opening: $(grep -o '^\[PlyCount "[0-9]*"' games.pgn | grep -o '[0-9][0-9]*' | sort -n | awk 'END { print $1 + 0 }')"
