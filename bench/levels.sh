#!/usr/bin/env bash
# The strength levels in matches from the shared 8-ply openings (every opening played with
# both colours), in two tables:
#   - outside: each level against the reference engine at the same UCI_Elo, which puts the
#     levels on the reference's scale (a level should score about 50%); a level below the
#     reference's lowest rating plays that lowest one, and should score what its distance
#     below it gives. Full strength plays the reference at the rating given after "full:".
#   - self-play: each level against the one below it in the ladder, the top one against
#     full strength. Self-play does not keep the outside scale's gaps (from 1400 up it
#     shows them about twice as wide); the "apart" column is the outside distance, which
#     would give 76% for 200 points.
# Prints each match's score for the first engine, the rating difference it shows with its
# error, the outside rating that follows, and the forfeits.
#
# Usage: bench/levels.sh [-g games] [-c concurrency] [-t tc] [-e engine] [-f engine]
#                        [-r reference] [-o | -s] [rating ...]
#   ratings: the ladder, lowest first; "full" stands for the limit off, "full:N" for full
#   strength against the reference at N (in the self-play table, plain "full").
#   -f: the binary that plays "full" (by default the -e engine).
#   -r: the reference engine, a binary that has UCI_LimitStrength and UCI_Elo (by default
#   the stockfish found on PATH); -o plays only the outside table, -s only self-play,
#   which needs no reference.
#   Default: 1000 1200 1400 1600 1800 1900 full:2200, 100 games a match, tc 10+0.1,
#   concurrency 6, build/quorvik.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/bench/lib.sh"
games=100
concurrency=6
tc=10+0.1
engine="$root/build/quorvik"
full_engine=
reference=stockfish
tables="outside self"
while getopts "g:c:t:e:f:r:os" opt; do
  case $opt in
    g) games=$OPTARG ;;
    c) concurrency=$OPTARG ;;
    t) tc=$OPTARG ;;
    e) engine=$OPTARG ;;
    f) full_engine=$OPTARG ;;
    r) reference=$OPTARG ;;
    o) tables=outside ;;
    s) tables=self ;;
    *) sed -n '2,24p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
ladder=("$@")
[ ${#ladder[@]} -gt 0 ] || ladder=(1000 1200 1400 1600 1800 1900 full:2200)

engine="$(absolute "$engine")"
full_engine="$(absolute "${full_engine:-$engine}")"
fastchess="$root/../shared/tools/fastchess"
openings="$root/../shared/data/openings-8ply.epd"
for f in "$fastchess" "$openings" "$engine" "$full_engine"; do
  [ -e "$f" ] || { echo "missing: $f" >&2; exit 1; }
done

reference_min=
if [[ $tables == *outside* ]]; then
  found="$(command -v "$reference" || true)"
  [ -n "$found" ] || { echo "no reference engine: $reference (install it or give -r)" >&2; exit 1; }
  reference="$(absolute "$found")"
  # The reference's own lowest level, from its option list.
  reference_min="$(printf 'uci\nquit\n' | "$reference" | awk '/^option name UCI_Elo / {
    for (i = 1; i < NF; ++i) if ($i == "min") print $(i + 1) }')"
  [ -n "$reference_min" ] || { echo "the reference has no UCI_Elo option: $reference" >&2; exit 1; }
fi

REFERENCE_MARGIN_MS=300
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A ladder entry's side of a match: a level, full strength, or the reference at a rating.
engine_args() {
  case $1 in
    full*) echo "cmd=$full_engine name=full" ;;
    # The reference's own clock handling is not what is measured, and on a loaded machine it
    # overruns now and then: it gets a margin, and the games it still forfeits are shown.
    ref*) echo "cmd=$reference name=$1 timemargin=$REFERENCE_MARGIN_MS option.UCI_LimitStrength=true option.UCI_Elo=${1#ref}" ;;
    *) echo "cmd=$engine name=elo$1 option.UCI_LimitStrength=true option.UCI_Elo=$1" ;;
  esac
}

name_of() { engine_args "$1" | sed 's/.* name=\([^ ]*\).*/\1/'; }

# One match; prints "games wins draws losses percent elo error forfeits" for the first
# engine, the forfeits being those of Quorvik's side or sides, and against the reference
# also the reference's own (its overruns count as Quorvik's wins). A forfeit is a game lost on
# time, by an illegal move or by an engine that died or hung: none should happen at any
# level, and a table with them says nothing about strength.
match() {
  local first=$1 second=$2 out="$work/$1-$2.txt"
  # fastchess leaves its state file in the working folder.
  cd "$work"
  # shellcheck disable=SC2046
  "$fastchess" -engine $(engine_args "$first") -engine $(engine_args "$second") \
    -each tc="$tc" option.Hash=16 -rounds $((games / 2)) -games 2 -repeat -concurrency "$concurrency" \
    -openings file="$openings" format=epd order=random >"$out" 2>&1
  awk '
    /^Elo:/ { elo = $2; err = $4; gsub(",", "", err) }
    /^Games:/ { gsub(",", ""); g = $2; w = $4; l = $6; d = $8; pct = $11; gsub("[(%)]", "", pct) }
    END {
      if (err !~ /^[0-9.]+$/) err = "-"
      printf "%d %d %d %d %s %s %s ", g, w, d, l, pct, elo, err
    }' "$out"
  if [[ $second == ref* ]]; then
    echo "$(count_forfeits_of "$(name_of "$first")" "$out") $(count_forfeits_of "$second" "$out")"
  else
    count_forfeits "$out"
  fi
}

row() {
  printf "%-18s %6d %13s %7s%% %9s %7s %9s %9d %s\n" "$1 v $2" "$3" "$4-$5-$6" "$7" "$8" "$9" "${10}" "${11}" "${12:-}"
}
header() {
  echo "$1"
  printf "%-18s %6s %13s %8s %9s %7s %9s %9s %s\n" "match" "games" "W-D-L" "score" "elo diff" "+/-" "$2" "forfeits" "${3:-}"
}

if [[ $tables == *outside* ]]; then
  header "Against the reference ($(basename "$reference"), lowest level $reference_min)" outside "reference's"
  for entry in "${ladder[@]}"; do
    if [[ $entry == full* ]]; then
      [[ $entry == full:* ]] || continue
      first=full
      rating=${entry#full:}
    else
      first=${entry%%:*}
      rating=$first
      [ "$rating" -ge "$reference_min" ] || rating=$reference_min
    fi
    read -r g w d l pct elo err forfeits theirs < <(match "$first" "ref$rating")
    # The first engine's rating on the reference's scale, when the match gave a finite one.
    outside=$(awk -v r="$rating" -v e="$elo" 'BEGIN { if (e ~ /^-?[0-9.]+$/) printf "%d", r + e; else print "-" }')
    row "$first" "ref$rating" "$g" "$w" "$d" "$l" "$pct" "$elo" "$err" "$outside" "$forfeits" "$theirs"
  done
fi

if [[ $tables == *self* ]]; then
  [[ $tables == self ]] || echo
  header "Self-play (apart: how far apart the two levels' numbers are)" apart
  self=()
  for entry in "${ladder[@]}"; do self+=("${entry%%:*}"); done
  for ((i = 1; i < ${#self[@]}; ++i)); do
    lower=${self[i - 1]}
    higher=${self[i]}
    # The level first, so that the full-strength row shows what the level scores.
    if [ "$higher" = full ]; then set -- "$lower" "$higher"; else set -- "$higher" "$lower"; fi
    read -r g w d l pct elo err forfeits < <(match "$1" "$2")
    apart=-
    [ "$higher" = full ] || apart=$((higher - lower))
    row "$1" "$2" "$g" "$w" "$d" "$l" "$pct" "$elo" "$err" "$apart" "$forfeits"
  done
fi
echo "($tc, openings-8ply, $games games a match, concurrency $concurrency)"
