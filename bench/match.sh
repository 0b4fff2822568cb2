#!/usr/bin/env bash
# Plays the current build against another Quorvik binary with the tournament manager in
# ../shared/tools and the openings in ../shared/data, and prints the score and the Elo
# difference with its error bar, and how many games were forfeited. For development only;
# the test command never runs it.
#
#   bench/match.sh [--engine BINARY] [--baseline BINARY | --commit REV] [--games N]
#                  [--tc TC] [--concurrency N] [--pgn FILE] [--options "NAME=VALUE ..."]
#                  [--baseline-options "NAME=VALUE ..."] [--seed N]
#
# --engine      the build under test (default build/quorvik, built when missing)
# --baseline    the binary it plays against; without it, --commit REV (default HEAD~1, the
#               previous commit) is built in a temporary folder and used
# --games       number of games, rounded up to an even number (default 400): every
#               opening is played twice, once with each colour
# --tc          time control as moves/minutes:seconds+increment or seconds+increment
#               (default 10+0.1)
# --concurrency games played at the same time (default 6; the machine may be shared)
# --pgn         also write the games to this file
# --options, --baseline-options
#               UCI options of the build under test and of the baseline, as blank-separated
#               NAME=VALUE words (for example "Style=NNUE" against "Style=PeSTO", which may
#               then be the same binary)
# --seed        the seed of the openings' random order (default 1): matches with other seeds
#               draw other openings, so that several can run at once and their games add up
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/bench/lib.sh"
shared="$(cd "$root/.." && pwd)/shared"
fastchess="$shared/tools/fastchess"
openings="$shared/data/openings-8ply.epd"

engine="$root/build/quorvik"
baseline=""
commit="HEAD~1"
games=400
tc="10+0.1"
concurrency=6
pgn=""
options=""
baseline_options=""
seed=1

usage() {
  sed -n '2,24p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --engine) engine="$2"; shift 2 ;;
    --baseline) baseline="$2"; shift 2 ;;
    --commit) commit="$2"; shift 2 ;;
    --games) games="$2"; shift 2 ;;
    --tc) tc="$2"; shift 2 ;;
    --concurrency) concurrency="$2"; shift 2 ;;
    --pgn) pgn="$2"; shift 2 ;;
    --options) options="$2"; shift 2 ;;
    --baseline-options) baseline_options="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    *) usage ;;
  esac
done

for f in "$fastchess" "$openings"; do
  if [ ! -e "$f" ]; then
    echo "missing $f (the shared folder must sit beside the project)" >&2
    exit 1
  fi
done
if ! [[ "$games" =~ ^[0-9]+$ ]] || [ "$games" -lt 2 ]; then
  echo "--games needs a number of at least 2" >&2
  exit 2
fi

# The shared Fathom copy lets a build work without network access.
cmake_args=(-DCMAKE_BUILD_TYPE=Release -DQUORVIK_TESTS=OFF)
if [ -e "$shared/fathom/PINNED.txt" ]; then cmake_args+=("-DFETCHCONTENT_SOURCE_DIR_FATHOM=$shared/fathom"); fi

build_engine() {
  local src="$1" dir="$2"
  cmake -S "$src" -B "$dir" "${cmake_args[@]}" >/dev/null
  cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)" --target quorvik >/dev/null
}

if [ ! -x "$engine" ]; then
  echo "building $engine" >&2
  build_engine "$root" "$(dirname "$engine")"
fi

# The manager runs in a temporary folder, so paths given relative to here are made whole.
engine="$(absolute "$engine")"
if [ -n "$baseline" ]; then baseline="$(absolute "$baseline")"; fi
if [ -n "$pgn" ]; then pgn="$(absolute "$pgn")"; fi

workdir="$(mktemp -d)"
trap 'rm -rf "$workdir"' EXIT

if [ -z "$baseline" ]; then
  rev="$(git -C "$root" rev-parse --short "$commit")"
  echo "building the baseline, commit $rev, in a temporary folder" >&2
  mkdir "$workdir/src"
  git -C "$root" archive "$rev" | tar -x -C "$workdir/src"
  build_engine "$workdir/src" "$workdir/build"
  baseline="$workdir/build/quorvik"
  baseline_name="quorvik-$rev"
else
  baseline_name="baseline"
fi

engine_options=()
for o in $options; do engine_options+=("option.$o"); done
baseline_option_args=()
for o in $baseline_options; do baseline_option_args+=("option.$o"); done

rounds=$(( (games + 1) / 2 ))
pgn_args=()
if [ -n "$pgn" ]; then pgn_args=(-pgnout "file=$pgn"); fi

echo "$rounds openings x 2 colours at $tc, $concurrency at a time: $engine against $baseline" >&2
# The manager writes its state (config.json) into the folder it runs in: keep it out of the project.
cd "$workdir"
"$fastchess" -engine "cmd=$engine" name=engine "${engine_options[@]}" \
  -engine "cmd=$baseline" "name=$baseline_name" "${baseline_option_args[@]}" \
  -each "tc=$tc" -rounds "$rounds" -games 2 -repeat -concurrency "$concurrency" \
  -openings "file=$openings" format=epd order=random -srand "$seed" "${pgn_args[@]}" >"$workdir/match.log" 2>&1 || {
  tail -n 20 "$workdir/match.log" >&2
  echo "the match did not finish" >&2
  exit 1
}

# The manager's summary of the whole match is its last "Results of" block.
summary="$(awk '/^Results of /{block=""} /^Results of /,/^Ptnml/{block=block $0 "\n"} END{printf "%s", block}' "$workdir/match.log")"
if [ -z "$summary" ]; then
  tail -n 20 "$workdir/match.log" >&2
  echo "no result in the manager's output" >&2
  exit 1
fi
printf '%s\n' "$summary"
games_line="$(printf '%s' "$summary" | grep '^Games:')"
elo_line="$(printf '%s' "$summary" | grep '^Elo:')"
echo "score of engine: $(echo "$games_line" | sed -E 's/.*Wins: ([0-9]+), Losses: ([0-9]+), Draws: ([0-9]+), Points: ([0-9.]+) \(([0-9.]+) %\).*/+\1 -\2 =\3, \4 points (\5 %)/')"
echo "Elo difference: $(echo "$elo_line" | sed -E 's/^Elo: ([^ ]+) \+\/- ([^ ,]+).*/\1 +\/- \2/')"
echo "forfeits: $(count_forfeits "$workdir/match.log") (games lost on time, by an illegal move or by a dead or hung engine)"
