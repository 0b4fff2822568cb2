#!/usr/bin/env bash
# Makes a network: builds the tools, generates self-play data in a resumable folder of
# shards with a manifest, trains, exports with the engine's quantisation (the trainer
# checks the engine's integer output against its own), and plays a short match of Style
# NNUE with the new network against Style PeSTO. Installs what it needs first.
#
#   scripts/make-network.sh [--work DIR] [--data DIR] [--manifest FILE] [--style NAME]
#                           [--evalfile FILE] [--shards N] [--games-per-shard N]
#                           [--workers N] [--nodes N | --soft-nodes N] [--verify-nodes N]
#                           [--seed N] [--epochs N] [--threads N] [--lr-drop PASS]
#                           [--score-weight W] [--score-weight-end W] [--match-games N]
#                           [--match-concurrency N] [--wrap "COMMAND ..."] [--from STAGE]
#                           [--install] [--help]
#   scripts/make-network.sh --remake RECORD [--work DIR] [--workers N] [--wrap "COMMAND ..."]
#
# --work               folder for the network and the logs (default ../nnue-work beside
#                      the project); data and networks are never kept in the project
# --data               the data folder: shards and their manifest (default WORK/data). Run
#                      again, the generator resumes where it stopped
# --manifest           make the data folder again from this manifest, byte for byte (its
#                      settings replace the data options below)
# --style              the Style the self-play games are played with: PeSTO (default),
#                      Linear or NNUE; NNUE plays with the network of --evalfile (default
#                      the embedded one)
# --shards, --games-per-shard
#                      the data: shards of self-play games, shard i with seed seed + i
#                      (default 20 shards of 20000 games, about 20 million positions)
# --workers            generator processes (default: one per processor)
# --nodes              search nodes per move, a hard limit (default 5000)
# --soft-nodes         instead: each move's search finishes the depth in which it passed
#                      this many nodes
# --verify-nodes       a second search of each opening at this many nodes drops openings
#                      already decided (default 0, none)
# --seed               the first shard's seed (default 1): other seeds on other machines
#                      give more data that concatenates with this
# --epochs, --threads  passes over the data and training threads (default 24 and one per
#                      processor)
# --lr-drop            hold the learning rate and drop it tenfold after this pass (may be
#                      given more than once; default: a cosine over all passes)
# --score-weight, --score-weight-end
#                      the training target's share of the search score in the first and
#                      the last pass, the rest the game's result (default 0.75 throughout)
# --match-games        games of the closing match at 10+0.1, 0 for none (default 100)
# --match-concurrency  games of the match at once (default: --threads)
# --wrap               a command put before every heavy job, for example a core allocator
#                      of the machine ("taskset -c 3-6", say); the data, the training and
#                      the match get it
# --from               start at stage data, train or match (default data), reusing the work
#                      folder's earlier stages
# --install            copy the new network over the one the build embeds
# --remake             make a shipped network again from its record (training/networks):
#                      the generator and the trainer of the commit that made it, built in
#                      WORK, play its games with that commit's network and train as the
#                      record says; the new network must have the recorded checksum (exit
#                      status 1 if not). The record gives every data and training option;
#                      no match is played. A record may hold several data manifests, each
#                      played by the commit its line data-sources names, trained on in order
# --help               print this text
#
# Every value is checked before any work starts: a bad one is named, with exit status 2.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
shared="$(cd "$root/.." && pwd)/shared"
script="scripts/make-network.sh"

work="$(cd "$root/.." && pwd)/nnue-work"
data=""
manifest=""
style="PeSTO"
evalfile=""
shards=20
games_per_shard=20000
workers="$(nproc 2>/dev/null || echo 2)"
nodes=5000
soft_nodes=""
verify_nodes=0
seed=1
epochs=24
threads="$(nproc 2>/dev/null || echo 2)"
lr_drops=()
score_weight=""
score_weight_end=""
match_games=100
match_concurrency=""
wrap=""
from="data"
install=0
remake=""
given=()

# The comment block above, without its marks.
print_help() { awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "${BASH_SOURCE[0]}"; }
bad() {
  echo "$script: $*" >&2
  echo "(see $script --help)" >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --help | -h) print_help; exit 0 ;;
    --install) install=1; given+=("$1"); shift; continue ;;
    --work | --data | --manifest | --style | --evalfile | --shards | --games-per-shard | --workers | --nodes | \
      --soft-nodes | --verify-nodes | --seed | --epochs | --threads | --lr-drop | --score-weight | \
      --score-weight-end | --match-games | --match-concurrency | --wrap | --from | --remake)
      [ $# -ge 2 ] || bad "$1 needs a value" ;;
    *) bad "unknown option $1" ;;
  esac
  given+=("$1")
  value="$2"
  case "$1" in
    --work) work="$value" ;;
    --data) data="$value" ;;
    --manifest) manifest="$value" ;;
    --style) style="$value" ;;
    --evalfile) evalfile="$value" ;;
    --shards) shards="$value" ;;
    --games-per-shard) games_per_shard="$value" ;;
    --workers) workers="$value" ;;
    --nodes) nodes="$value"; nodes_given=1 ;;
    --soft-nodes) soft_nodes="$value" ;;
    --verify-nodes) verify_nodes="$value" ;;
    --seed) seed="$value" ;;
    --epochs) epochs="$value" ;;
    --threads) threads="$value" ;;
    --lr-drop) lr_drops+=("$value") ;;
    --score-weight) score_weight="$value" ;;
    --score-weight-end) score_weight_end="$value" ;;
    --match-games) match_games="$value" ;;
    --match-concurrency) match_concurrency="$value" ;;
    --wrap) wrap="$value" ;;
    --from) from="$value" ;;
    --remake) remake="$value" ;;
  esac
  shift 2
done

# ---- Every value checked before any work -------------------------------------------

# A record: its own fields, then the data manifest as the generator wrote it. The record
# holds every data and training option, so that nothing given here can make another network.
if [ -n "$remake" ]; then
  for o in "${given[@]}"; do
    case "$o" in --remake | --work | --workers | --wrap) ;; *) bad "$o: --remake takes the data and training from its record" ;; esac
  done
  [ -f "$remake" ] && [ -r "$remake" ] || bad "--remake $remake: no readable file"
  record_field() { awk -v k="$1" '/^quorvik-data /{exit} $1 == k { sub(/^[^ ]+ */, ""); print; exit }' "$remake"; }
  [ "$(grep -v '^#' "$remake" | head -n 1)" = "quorvik-network 1" ] || bad "--remake $remake: not a network record"
  record_network="$(record_field network)"
  record_source="$(record_field source)"
  read -r -a record_train <<<"$(record_field train)"
  [[ "$record_network" =~ ^[0-9a-f]{8}$ ]] || bad "--remake $remake: no network checksum (a line 'network' and 8 hex digits)"
  [[ "$record_source" =~ ^[0-9a-f]{40}$ ]] || bad "--remake $remake: no source commit (a line 'source' and 40 hex digits)"
  git -C "$root" cat-file -e "$record_source^{commit}" 2>/dev/null ||
    bad "--remake $remake: its source commit $record_source is not in this clone (a full clone has it)"
  [ "$(( ${#record_train[@]} % 2 ))" = 0 ] || bad "--remake $remake: its train line is not pairs of an option and a value"
  for (( i = 0; i < ${#record_train[@]}; i += 2 )); do
    case "${record_train[i]}" in
      --epochs | --threads | --seed | --lr | --lr-end | --lr-drop | --lr-drop-factor | --score-weight | \
        --score-weight-end | --max-batches) ;;
      *) bad "--remake $remake: its train line has ${record_train[i]}, not a training option" ;;
    esac
    [[ "${record_train[i + 1]}" =~ ^[0-9][0-9.e+-]*$ ]] || bad "--remake $remake: ${record_train[i]} ${record_train[i + 1]}: not a number"
  done
  record_blocks="$(grep -cx 'quorvik-data 1' "$remake" || true)"
  [ "$record_blocks" -ge 1 ] || bad "--remake $remake: it holds no data manifest"
  # Data played by older networks stays worth training on, so a record may mix data sets
  # whose games other commits played: one commit a manifest, in the manifests' order.
  read -r -a record_data_sources <<<"$(record_field data-sources)"
  if [ "${#record_data_sources[@]}" = 0 ]; then
    for (( i = 0; i < record_blocks; ++i )); do record_data_sources+=("$record_source"); done
  fi
  [ "${#record_data_sources[@]}" = "$record_blocks" ] ||
    bad "--remake $remake: its data-sources line names ${#record_data_sources[@]} commits for its $record_blocks data manifests"
  for c in "${record_data_sources[@]}"; do
    [[ "$c" =~ ^[0-9a-f]{40}$ ]] || bad "--remake $remake: data-sources $c: not a commit (40 hex digits)"
    git -C "$root" cat-file -e "$c^{commit}" 2>/dev/null ||
      bad "--remake $remake: its data source commit $c is not in this clone (a full clone has it)"
  done
  match_games=0
  from=data
fi

# whole NAME VALUE MIN: a whole number of at most nine digits, at least MIN.
whole() {
  [[ "$2" =~ ^[0-9]{1,9}$ ]] || bad "$1 $2: not a whole number"
  [ "$((10#$2))" -ge "$3" ] || bad "$1 $2: must be at least $3"
}
whole --shards "$shards" 1
whole --games-per-shard "$games_per_shard" 1
whole --workers "$workers" 1
whole --nodes "$nodes" 1
[ -z "$soft_nodes" ] || whole --soft-nodes "$soft_nodes" 1
[ -z "$soft_nodes" ] || [ -z "${nodes_given:-}" ] || bad "--nodes and --soft-nodes are two budgets; give one"
whole --verify-nodes "$verify_nodes" 0
whole --seed "$seed" 0
whole --epochs "$epochs" 1
whole --threads "$threads" 1
for d in "${lr_drops[@]}"; do whole --lr-drop "$d" 1; done
whole --match-games "$match_games" 0
[ -n "$match_concurrency" ] || match_concurrency="$threads"
whole --match-concurrency "$match_concurrency" 1
for w in score_weight score_weight_end; do
  v="${!w}"
  [ -z "$v" ] || [[ "$v" =~ ^(0(\.[0-9]+)?|1(\.0*)?|\.[0-9]+)$ ]] || bad "--${w//_/-} $v: not a number from 0 to 1"
done

case "${style,,}" in
  pesto) style=PeSTO ;;
  linear) style=Linear ;;
  nnue) style=NNUE ;;
  *) bad "--style $style: not one of PeSTO, Linear, NNUE" ;;
esac
case "$from" in data | train | match) ;; *) bad "--from $from: not one of data, train, match" ;; esac

# A network file of this engine has the repository network's header (magic, version,
# architecture) and size; the generator checks its checksum before the first game.
reference="$root/src/nnue/quorvik.nnue"
if [ -n "$evalfile" ]; then
  [ -e "$evalfile" ] || bad "--evalfile $evalfile: no such file"
  [ -f "$evalfile" ] || bad "--evalfile $evalfile: not a regular file"
  [ -r "$evalfile" ] || bad "--evalfile $evalfile: cannot be read"
  if [ "$(stat -c %s "$evalfile")" != "$(stat -c %s "$reference")" ] || ! cmp -s -n 36 "$evalfile" "$reference"; then
    bad "--evalfile $evalfile: not a network of this engine (its size or header differs from src/nnue/quorvik.nnue's)"
  fi
  [ "$style" = NNUE ] || [ -n "$manifest" ] || bad "--evalfile $evalfile: the games play it only with --style NNUE"
  evalfile="$(cd "$(dirname "$evalfile")" && pwd)/$(basename "$evalfile")"
fi
if [ -n "$manifest" ]; then
  [ -f "$manifest" ] && [ -r "$manifest" ] || bad "--manifest $manifest: no readable file"
  [ "$(head -n 1 "$manifest")" = "quorvik-data 1" ] || bad "--manifest $manifest: not a data manifest of this generator"
  manifest="$(cd "$(dirname "$manifest")" && pwd)/$(basename "$manifest")"
fi
if [ -n "$wrap" ]; then
  read -r wrap_command _ <<<"$wrap"
  command -v "$wrap_command" >/dev/null || bad "--wrap $wrap: no command $wrap_command"
fi

# The work and data folders lie outside the project: data never enters the repository.
work="$(realpath -m "$work")"
[ -n "$data" ] || data="$work/data"
data="$(realpath -m "$data")"
for d in "$work" "$data"; do
  case "$d/" in "$root"/*) bad "$d: inside the project; the data and networks are kept outside it" ;; esac
done

fastchess="$shared/tools/fastchess"
if [ "$match_games" -gt 0 ] && [ ! -x "$fastchess" ]; then
  bad "--match-games $match_games: the match needs the tournament manager at $fastchess (or --match-games 0)"
fi
if [ "$from" != data ] && ! ls "$data"/shard-*.bin >/dev/null 2>&1; then
  bad "--from $from: no data in $data"
fi
if [ "$from" = match ] && [ ! -f "$work/network.nnue" ]; then
  bad "--from match: no network $work/network.nnue"
fi

# ---- The work ---------------------------------------------------------------------

. "$root/scripts/lib.sh"
require_packages cmake gcc g++ make git

mkdir -p "$work"
log="$work/pipeline.log"
say() { echo "[$(date +%H:%M:%S)] $*" | tee -a "$log" >&2; }
# The wrapper is split into words on purpose: it is a command and its arguments.
heavy() { if [ -n "$wrap" ]; then $wrap "$@"; else "$@"; fi; }
seconds_since() { echo $(( $(date +%s) - $1 )); }

# Runs a command in the background and, once a minute until it ends, shows what the
# function named by the first argument says of its progress. Returns the command's status.
with_progress() {
  local report="$1" pid status=0 i
  shift
  "$@" &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    for (( i = 0; i < 60; ++i )); do
      sleep 1
      kill -0 "$pid" 2>/dev/null || break
    done
    kill -0 "$pid" 2>/dev/null && "$report"
  done
  wait "$pid" || status=$?
  return "$status"
}

source_root="$root"
build="$root/build-network"
cmake_args=(-DCMAKE_BUILD_TYPE=Release -DQUORVIK_TESTS=OFF -DQUORVIK_PGO=OFF)
if [ -e "$shared/fathom/PINNED.txt" ]; then cmake_args+=("-DFETCHCONTENT_SOURCE_DIR_FATHOM=$shared/fathom"); fi
build_targets() {
  say "building $* in $build (log: $work/build.log)"
  { cmake -S "$source_root" -B "$build" "${cmake_args[@]}" && cmake --build "$build" -j "$(job_count)" --target "$@"; } \
    >>"$work/build.log" 2>&1 || { tail -n 20 "$work/build.log" >&2; say "the build failed (see $work/build.log)"; exit 1; }
}

# A record's games were played by the search of their commit, with that commit's own
# network, and its source commit's trainer made the network: each commit's tools make their
# part again, built from its own tree beside the work, whatever the tools have become since.
use_commit() {
  source_root="$work/source-${1:0:12}"
  build="$work/build-${1:0:12}"
  if [ ! -f "$source_root/CMakeLists.txt" ]; then
    rm -rf "$source_root" "$build"
    mkdir -p "$source_root"
    git -C "$root" archive "$1" | tar -x -C "$source_root"
  fi
}

# make_data DIR: plays the games of the data options (or of $manifest) into DIR, resuming.
make_data() {
  local dir="$1" what t0 status=0
  build_targets quorvik_datagen
  datagen_args=(--dir "$dir" --workers "$workers")
  if [ -n "$manifest" ]; then
    datagen_args+=(--manifest "$manifest")
    what="the data of $manifest"
  else
    datagen_args+=(--shards "$shards" --games-per-shard "$games_per_shard" --seed "$seed" --style "$style"
      --verify-nodes "$verify_nodes")
    if [ -n "$soft_nodes" ]; then datagen_args+=(--soft-nodes "$soft_nodes"); else datagen_args+=(--nodes "$nodes"); fi
    what="$shards shards of $games_per_shard games at ${soft_nodes:+soft }${soft_nodes:-$nodes} nodes a move, Style $style"
  fi
  if [ -d "$shared/syzygy" ]; then datagen_args+=(--syzygy "$shared/syzygy"); fi
  if [ -n "$evalfile" ]; then datagen_args+=(--evalfile "$evalfile"); fi
  t0=$(date +%s)
  say "data: $what, $workers processes, into $dir (log: $work/data.log)"
  with_progress data_progress run_datagen || status=$?
  if [ "$status" != 0 ]; then
    tail -n 5 "$work/data.log" >&2
    say "data generation failed (see $work/data.log); run the same command again to resume"
    exit "$status"
  fi
  say "data: $(tail -n 1 "$work/data.log" | sed 's/^datagen: //'); done in $(seconds_since "$t0") s"
}
data_progress() {
  local line
  line="$(grep '^datagen: [0-9]' "$work/data.log" | tail -n 1 | sed 's/^datagen: //')"
  say "data: ${line:-starting}"
}
run_datagen() { heavy "$build/quorvik_datagen" "${datagen_args[@]}" 2>>"$work/data.log"; }

data_files=()
if [ -n "$remake" ]; then
  say "remake: the network $record_network of $remake, trained by the tools of commit ${record_source:0:12}"
  # A record trains on its own shards only, whatever else the folders hold; with several
  # manifests each has a folder of its own, as the generator keeps one manifest a folder.
  for (( k = 1; k <= record_blocks; ++k )); do
    use_commit "${record_data_sources[k - 1]}"
    manifest="$work/record-manifest-$k.txt"
    awk -v k="$k" '$0 == "quorvik-data 1" { ++n } n == k' "$remake" >"$manifest"
    evalfile=""
    if grep -qx 'style NNUE' "$manifest"; then evalfile="$source_root/src/nnue/quorvik.nnue"; fi
    block_data="$data"
    if [ "$record_blocks" != 1 ]; then block_data="$data/block-$k"; mkdir -p "$data"; fi
    say "remake: data $k of $record_blocks, played by the tools of commit ${record_data_sources[k - 1]:0:12}"
    make_data "$block_data"
    record_shards="$(awk '$1 == "shards" { print $2 }' "$manifest")"
    for (( i = 0; i < record_shards; ++i )); do
      data_files+=("$(printf '%s/shard-%04d.bin' "$block_data" "$i")")
    done
  done
  use_commit "$record_source"
else
  if [ "$from" = data ]; then make_data "$data"; fi
  data_files=("$data"/shard-*.bin)
fi
positions=0
for f in "${data_files[@]}"; do positions=$(( positions + $(stat -c %s "$f") / 32 )); done

net="$work/network.nnue"
if [ "$from" = data ] || [ "$from" = train ]; then
  build_targets quorvik_train
  if [ -n "$remake" ]; then
    train_args=(--out "$net" "${record_train[@]}")
  else
    train_args=(--out "$net" --epochs "$epochs" --threads "$threads")
    for d in "${lr_drops[@]}"; do train_args+=(--lr-drop "$d"); done
    [ -z "$score_weight" ] || train_args+=(--score-weight "$score_weight")
    [ -z "$score_weight_end" ] || train_args+=(--score-weight-end "$score_weight_end")
  fi
  t0=$(date +%s)
  say "train: $positions positions in ${#data_files[@]} shards, ${train_args[*]:2} (log: $work/train.log)"
  heavy "$build/quorvik_train" "${train_args[@]}" "${data_files[@]}" 2>&1 | tee -a "$work/train.log" >&2
  [ "${PIPESTATUS[0]}" = 0 ] || { say "training failed (see $work/train.log)"; exit 1; }
  say "train: done in $(seconds_since "$t0") s, network $net ($(stat -c %s "$net") bytes)"
fi

if [ -n "$remake" ]; then
  made="$(od -An -tx4 -j36 -N4 "$net" | tr -d ' ')"
  if [ "$made" != "$record_network" ]; then
    say "remake: the new network's checksum is $made, not the record's $record_network"
    exit 1
  fi
  say "remake: $net is the network $record_network of the record"
fi

if [ "$match_games" -gt 0 ]; then
  build_targets quorvik
  t0=$(date +%s)
  pgn="$work/match.pgn"
  rm -f "$pgn"
  say "match: $match_games games at 10+0.1, Style NNUE with the new network against Style PeSTO (log: $work/match.log)"
  # Games finished so far and the new network's score, from the games written.
  match_progress() {
    [ -f "$pgn" ] || return 0
    say "match: $(awk -F'"' '/^\[White /{w=$2} /^\[Result /{n++; r=$2; if (r=="1/2-1/2") s+=0.5;
      else if ((r=="1-0" && w=="engine") || (r=="0-1" && w!="engine")) s+=1}
      END{printf "%d games, score %.1f for the new network", n, s}' "$pgn") of $match_games"
  }
  run_match() {
    heavy "$root/bench/match.sh" --engine "$build/quorvik" --baseline "$build/quorvik" --games "$match_games" \
      --concurrency "$match_concurrency" --pgn "$pgn" --options "Style=NNUE EvalFile=$net" \
      --baseline-options "Style=PeSTO" >"$work/match.log" 2>&1
  }
  status=0
  with_progress match_progress run_match || status=$?
  cat "$work/match.log" >&2
  [ "$status" = 0 ] || { say "the match failed (see $work/match.log)"; exit 1; }
  say "match: done in $(seconds_since "$t0") s"
fi

if [ "$install" = 1 ]; then
  cp "$net" "$root/src/nnue/quorvik.nnue"
  say "installed $net as src/nnue/quorvik.nnue; rebuild to embed it"
fi
say "pipeline finished; the log is $log"
