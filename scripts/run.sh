#!/usr/bin/env bash
# Builds the engine when needed and starts its UCI loop with the given arguments.
# A GUI reads standard output from the first byte, so the build talks on standard error.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/lib.sh"

require_packages cmake gcc g++ make git

# A first configuration enables the tests only when GoogleTest is there; later runs keep
# whatever the tree was configured with (the test script turns them on). The engine a
# user plays is profile-guided wherever the compiler allows it, also in a tree that a
# developer configured without.
cache="$root/build/CMakeCache.txt"
if [ ! -f "$cache" ]; then
  tests=OFF
  if dpkg -s libgtest-dev 2>/dev/null | grep -q '^Status: install ok installed'; then
    tests=ON
  fi
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DQUORVIK_TESTS="$tests" -DQUORVIK_PGO=AUTO >&2
else
  case "$(sed -n 's/^QUORVIK_PGO:[A-Z]*=//p' "$cache")" in
    AUTO | ON) ;;
    *) cmake -S "$root" -B "$root/build" -DQUORVIK_PGO=AUTO >&2 ;;
  esac
fi
cmake --build "$root/build" --target quorvik -j "$(job_count)" >&2

exec "$root/build/quorvik" "$@"
