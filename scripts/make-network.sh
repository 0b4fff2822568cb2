#!/usr/bin/env bash
# Makes a network from nothing: builds the tools, generates self-play data, trains, exports
# with the engine's quantisation (the trainer checks the engine's integer output against its
# own), and plays a short match of Style NNUE with the new network against Style PeSTO.
#
#   scripts/make-network.sh [--work DIR] [--style NAME] [--evalfile FILE] [--chunks N]
#                           [--games-per-chunk N] [--jobs N] [--workers N] [--nodes N]
#                           [--seed-base N] [--epochs N] [--threads N] [--match-games N]
#                           [--match-concurrency N] [--wrap "COMMAND ..."] [--from STAGE]
#                           [--install]
#
# --work               folder for the data, the network and the logs (default ../nnue-work
#                      beside the project); data is never kept in the project
# --style              the Style the self-play games are played with (default PeSTO); a
#                      second generation plays NNUE, with the network of --evalfile (default
#                      the embedded one)
# --chunks, --games-per-chunk
#                      the data is made in chunks of self-play games, each with its own seed
#                      (default 20 chunks of 20000 games, about 20 million positions)
# --jobs, --workers    chunks made at the same time, and processes per chunk (default 3 x 4)
# --nodes              search nodes per move (default 5000)
# --seed-base          chunk i has seed seed-base + i (default 1): other seed bases on other
#                      machines give more data that concatenates with this
# --epochs, --threads  passes over the data and training threads (default 24 and nproc)
# --match-games        games of the closing match at 10+0.1, 0 for none (default 100)
# --wrap               a command put before every heavy job, for example a core allocator
#                      of the machine ("taskset -c 3-6", say); each chunk and the training get it
# --from               start at stage data, train or match (default data), reusing the work
#                      folder's earlier stages
# --install            copy the new network over the one the build embeds
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
shared="$(cd "$root/.." && pwd)/shared"

work="$(cd "$root/.." && pwd)/nnue-work"
style="PeSTO"
evalfile=""
chunks=20
games_per_chunk=20000
jobs=3
workers=4
nodes=5000
seed_base=1
epochs=24
threads="$(nproc 2>/dev/null || echo 2)"
match_games=100
match_concurrency=""
wrap=""
from="data"
install=0

usage() {
  sed -n '2,33p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --work) work="$2"; shift 2 ;;
    --style) style="$2"; shift 2 ;;
    --evalfile) evalfile="$2"; shift 2 ;;
    --chunks) chunks="$2"; shift 2 ;;
    --games-per-chunk) games_per_chunk="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --workers) workers="$2"; shift 2 ;;
    --nodes) nodes="$2"; shift 2 ;;
    --seed-base) seed_base="$2"; shift 2 ;;
    --epochs) epochs="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    --match-games) match_games="$2"; shift 2 ;;
    --match-concurrency) match_concurrency="$2"; shift 2 ;;
    --wrap) wrap="$2"; shift 2 ;;
    --from) from="$2"; shift 2 ;;
    --install) install=1; shift ;;
    *) usage ;;
  esac
done
case "$from" in data|train|match) ;; *) usage ;; esac
[ -n "$match_concurrency" ] || match_concurrency="$threads"

mkdir -p "$work/data"
work="$(cd "$work" && pwd)"
log="$work/pipeline.log"
say() { echo "[$(date +%H:%M:%S)] $*" | tee -a "$log" >&2; }
# The wrapper is split into words on purpose: it is a command and its arguments.
heavy() { if [ -n "$wrap" ]; then $wrap "$@"; else "$@"; fi; }
seconds_since() { echo $(( $(date +%s) - $1 )); }

build="$root/build-network"
cmake_args=(-DCMAKE_BUILD_TYPE=Release -DQUORVIK_TESTS=OFF -DQUORVIK_PGO=OFF)
if [ -e "$shared/fathom/PINNED.txt" ]; then cmake_args+=("-DFETCHCONTENT_SOURCE_DIR_FATHOM=$shared/fathom"); fi
build_targets() {
  say "building $* in $build"
  cmake -S "$root" -B "$build" "${cmake_args[@]}" >/dev/null
  cmake --build "$build" -j 6 --target "$@" >/dev/null
}

datagen_args=(--nodes "$nodes" --workers "$workers" --style "$style")
if [ -d "$shared/syzygy" ]; then datagen_args+=(--syzygy "$shared/syzygy"); fi
if [ -n "$evalfile" ]; then datagen_args+=(--evalfile "$(cd "$(dirname "$evalfile")" && pwd)/$(basename "$evalfile")"); fi

chunk_file() { echo "$work/data/chunk-$(( seed_base + $1 )).bin"; }

# Chunk j, j + jobs, j + 2 jobs, ...: each runner makes its chunks in turn. A chunk whose
# file is complete is not made again, so a stopped run resumes where it was.
make_chunks() {
  local j="$1" i f
  for (( i = j; i < chunks; i += jobs )); do
    f="$(chunk_file "$i")"
    [ -e "$f" ] && continue
    heavy "$build/quorvik_datagen" --out "$f.tmp" --games "$games_per_chunk" --seed "$(( seed_base + i ))" \
      "${datagen_args[@]}" 2>>"$work/data/chunk-$(( seed_base + i )).log"
    mv "$f.tmp" "$f"
    say "chunk $(( i + 1 ))/$chunks done: $(( $(stat -c %s "$f") / 32 )) positions"
  done
}

if [ "$from" = data ]; then
  build_targets quorvik_datagen
  t0=$(date +%s)
  say "data: $chunks chunks of $games_per_chunk games at $nodes nodes a move, Style $style, $jobs x $workers processes"
  pids=()
  for (( j = 0; j < jobs; ++j )); do make_chunks "$j" & pids+=($!); done
  status=0
  for p in "${pids[@]}"; do wait "$p" || status=1; done
  [ "$status" = 0 ] || { say "data generation failed (see $work/data/*.log)"; exit 1; }
  say "data: done in $(seconds_since "$t0") s"
fi

data_files=()
for (( i = 0; i < chunks; ++i )); do
  f="$(chunk_file "$i")"
  [ -e "$f" ] && data_files+=("$f")
done
[ ${#data_files[@]} -gt 0 ] || { say "no data in $work/data"; exit 1; }
positions=0
for f in "${data_files[@]}"; do positions=$(( positions + $(stat -c %s "$f") / 32 )); done

net="$work/network.nnue"
if [ "$from" = data ] || [ "$from" = train ]; then
  build_targets quorvik_train
  t0=$(date +%s)
  say "train: $positions positions in ${#data_files[@]} files, $epochs passes, $threads threads"
  heavy "$build/quorvik_train" --out "$net" --epochs "$epochs" --threads "$threads" "${data_files[@]}" 2>&1 |
    tee -a "$work/train.log" >&2
  [ "${PIPESTATUS[0]}" = 0 ] || { say "training failed"; exit 1; }
  say "train: done in $(seconds_since "$t0") s, network $net ($(stat -c %s "$net") bytes)"
fi

if [ "$match_games" -gt 0 ]; then
  build_targets quorvik
  t0=$(date +%s)
  say "match: $match_games games at 10+0.1, Style NNUE with the new network against Style PeSTO"
  heavy "$root/bench/match.sh" --engine "$build/quorvik" --baseline "$build/quorvik" --games "$match_games" \
    --concurrency "$match_concurrency" --options "Style=NNUE EvalFile=$net" --baseline-options "Style=PeSTO" 2>&1 |
    tee -a "$work/match.log" >&2
  say "match: done in $(seconds_since "$t0") s"
fi

if [ "$install" = 1 ]; then
  cp "$net" "$root/src/nnue/quorvik.nnue"
  say "installed $net as src/nnue/quorvik.nnue; rebuild to embed it"
fi
say "pipeline finished; the log is $log"
