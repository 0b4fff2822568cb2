#!/usr/bin/env bash
# Builds the engine when needed and starts its UCI loop with the given arguments.
# A GUI reads standard output from the first byte, so the build talks on standard error.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/lib.sh"

require_packages cmake gcc g++ make git

# A first configuration enables the tests only when GoogleTest is there; later runs keep
# whatever the tree was configured with (the test script turns them on).
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  tests=OFF
  if dpkg -s libgtest-dev 2>/dev/null | grep -q '^Status: install ok installed'; then
    tests=ON
  fi
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DQUORVIK_TESTS="$tests" >&2
fi
cmake --build "$root/build" --target quorvik -j "$(job_count)" >&2

exec "$root/build/quorvik" "$@"
