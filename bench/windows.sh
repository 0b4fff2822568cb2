#!/usr/bin/env bash
# The Windows build under wine against the Linux build of the same target, x86-64-v2: bench
# speed and the time from start to the first "uciok", the two binaries run in turn, round
# after round, so that the load of a shared machine falls on both alike; then the size of
# quorvik.exe. Builds both in temporary trees (the Windows one with the toolchain file).
# Under wine the start-up includes wine's own start of a process, which Windows does not pay.
# The Windows build has no profile-guided optimisation, so the Linux one is built without it
# too: the figures compare the platforms, not the two build modes.
# Usage: bench/windows.sh [rounds] [depth]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds=${1:-10}
depth=${2:-13}

work="$(mktemp -d)"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
cmake -S "$root" -B "$work/linux" -DCMAKE_BUILD_TYPE=Release -DQUORVIK_TESTS=OFF -DQUORVIK_ARCH=x86-64-v2 \
  -DQUORVIK_PGO=OFF >/dev/null
cmake -S "$root" -B "$work/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQUORVIK_TESTS=OFF -DQUORVIK_ARCH=x86-64-v2 >/dev/null
for tree in linux windows; do cmake --build "$work/$tree" --target quorvik -j "$(nproc)" >/dev/null; done

export WINEPREFIX="$work/wine-prefix" WINEDEBUG=-all
# A server that stays up for the whole run, so that no start-up pays for starting it.
mkdir -p "$WINEPREFIX"
wineserver -p
WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot --init >/dev/null 2>&1
linux=("$work/linux/quorvik")
windows=(wine "$work/windows/quorvik.exe")

startup_ms() {
  local start
  start=$(date +%s%N)
  printf 'uci\n' | "$@" 2>/dev/null | grep -q -m1 '^uciok'
  echo $(( ($(date +%s%N) - start) / 1000000 ))
}

for _ in $(seq "$rounds"); do
  for name in linux windows; do
    declare -n cmd="$name"
    # The Windows build ends its lines with CR LF.
    "${cmd[@]}" bench "$depth" 2>/dev/null | tr -d '\r' | awk -v t="$name" '/^Nodes/ {n=$3} /^NPS/ {print t, "bench", n, $3}'
    echo "$name startup - $(startup_ms "${cmd[@]}")"
  done
done >"$work/runs"

awk '
  function median(list,    m, v, a, b, x) {
    m = split(substr(list, 2), v, " ")
    for (a = 1; a <= m; ++a) for (b = a + 1; b <= m; ++b) if (v[b] < v[a]) { x = v[a]; v[a] = v[b]; v[b] = x }
    return (m % 2) ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
  }
  $2 == "bench" { nps[$1] = nps[$1] " " $4; nodes[$3] = 1; last[$1] = $4 }
  # Both runs of a round met about the same load, so their ratio is the steadier figure.
  $2 == "bench" && $1 == "windows" { ratios = ratios " " last["windows"] / last["linux"] }
  $2 == "startup" { ms[$1] = ms[$1] " " $4 }
  END {
    printf "bench NPS median: linux %d, windows under wine %d; median of the rounds ratios windows/linux %.3f\n",
      median(nps["linux"]), median(nps["windows"]), median(ratios)
    printf "start-up to uciok median: linux %d ms, windows under wine %d ms\n", median(ms["linux"]), median(ms["windows"])
    for (k in nodes) c++
    if (c != 1) print "node counts differ between the builds!"
  }' "$work/runs"
echo "quorvik.exe: $(stat -c %s "$work/windows/quorvik.exe") bytes ($rounds rounds of bench $depth, builds in turn)"
