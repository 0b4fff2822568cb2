#!/usr/bin/env bash
# Builds the libFuzzer target over the command dispatcher and runs it for a bounded time
# (first argument, seconds, default 90). Fails on a crash, a leak or a hang; exits 77 when
# there is no dispatcher to fuzz yet.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/lib.sh"
seconds="${1:-90}"

if [ ! -f "$root/src/uci/uci.h" ]; then
  echo "fuzz: skipped, there is no command dispatcher (src/uci/uci.h) yet"
  exit 77
fi
require_packages cmake make git clang libclang-rt-dev

cmake -S "$root/tests/fuzz" -B "$root/build-fuzz" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$root/build-fuzz" -j "$(job_count)"

# New inputs go to the build tree's corpus; the committed seeds are only read. The seeds
# name data files relative to the project folder, hence the working directory.
mkdir -p "$root/build-fuzz/corpus" "$root/build-fuzz/artifacts"
cd "$root"
# The engine's own output goes to /dev/null (-close_fd_mask=1); libFuzzer reports on stderr.
if ! build-fuzz/quorvik_fuzz -max_total_time="$seconds" -timeout=60 -max_len=16384 \
  -close_fd_mask=1 -dict=tests/fuzz/uci.dict -artifact_prefix=build-fuzz/artifacts/ \
  -print_final_stats=1 build-fuzz/corpus tests/fuzz/corpus; then
  echo "fuzz: FAILED; reproduce with build-fuzz/quorvik_fuzz <file in build-fuzz/artifacts>"
  exit 1
fi
