#!/usr/bin/env bash
# The strength levels measured against each other: for each pair of neighbouring ratings a
# self-play match of the higher level against the lower one, and the top level against
# the whole engine, at 5+0.05 from the shared 8-ply openings (every opening played with
# both colours). Prints each match's score for the first engine, the rating difference
# it shows and its forfeits. 200 points apart should score about 76%; full strength is
# about 2150 on the same scale, so 2000 should score about 30% against it.
#
# Usage: bench/levels.sh [-g games] [-c concurrency] [-e engine] [-f engine] [rating ...]
#   ratings: the ladder to walk, lowest first; "full" stands for the limit off.
#   -f: the binary that plays "full" (by default the -e engine). Full strength was put at
#   2150 with the build of commit 57217a9, before the speed work made the engine faster
#   and so stronger at a clock; a build of that commit here measures against the anchor
#   as it was taken.
#   Default: 1000 1200 1400 1600 1800 2000 full, 100 games per match, concurrency 6,
#   build/quorvik.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/bench/lib.sh"
games=100
concurrency=6
engine="$root/build/quorvik"
full_engine=
while getopts "g:c:e:f:" opt; do
  case $opt in
    g) games=$OPTARG ;;
    c) concurrency=$OPTARG ;;
    e) engine=$OPTARG ;;
    f) full_engine=$OPTARG ;;
    *) sed -n '2,16p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
ladder=("$@")
[ ${#ladder[@]} -gt 0 ] || ladder=(1000 1200 1400 1600 1800 2000 full)

absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
engine="$(absolute "$engine")"
full_engine="$(absolute "${full_engine:-$engine}")"
fastchess="$root/../shared/tools/fastchess"
openings="$root/../shared/data/openings-8ply.epd"
for f in "$fastchess" "$openings" "$engine" "$full_engine"; do
  [ -e "$f" ] || { echo "missing: $f" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

engine_args() {
  if [ "$1" = full ]; then
    echo "cmd=$full_engine name=full"
  else
    echo "cmd=$engine name=elo$1 option.UCI_LimitStrength=true option.UCI_Elo=$1"
  fi
}

# One match; prints "first second games wins draws losses percent elo forfeits". A
# forfeit is a game lost on time, by an illegal move or by an engine that died or hung:
# none should happen at any level, and a table with them says nothing about strength.
match() {
  local first=$1 second=$2 out="$work/$1-$2.txt"
  # fastchess leaves its state file in the working folder.
  cd "$work"
  # shellcheck disable=SC2046
  "$fastchess" -engine $(engine_args "$first") -engine $(engine_args "$second") \
    -each tc=5+0.05 option.Hash=16 -rounds $((games / 2)) -games 2 -repeat -concurrency "$concurrency" \
    -openings file="$openings" format=epd order=random >"$out" 2>&1
  awk -v a="$first" -v b="$second" '
    /^Elo:/ { elo = $2 }
    /^Games:/ { gsub(",", ""); g = $2; w = $4; l = $6; d = $8; pct = $11; gsub("[(%)]", "", pct) }
    END { printf "%s %s %d %d %d %d %s %s ", a, b, g, w, d, l, pct, elo }' "$out"
  count_forfeits "$out"
}

printf "%-16s %6s %13s %8s %9s %9s\n" "match" "games" "W-D-L" "score" "elo diff" "forfeits"
for ((i = 1; i < ${#ladder[@]}; ++i)); do
  lower=${ladder[i - 1]}
  higher=${ladder[i]}
  # The level first, so that the full-strength row shows what the level scores.
  if [ "$higher" = full ]; then set -- "$lower" "$higher"; else set -- "$higher" "$lower"; fi
  read -r a b g w d l pct elo forfeits < <(match "$1" "$2")
  printf "%-16s %6d %13s %7s%% %9s %9d\n" "$a v $b" "$g" "$w-$d-$l" "$pct" "$elo" "$forfeits"
done
echo "(5+0.05, openings-8ply, $games games a match, concurrency $concurrency)"
