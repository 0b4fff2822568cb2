#!/usr/bin/env bash
# The build as distributed test frameworks (OpenBench) run it: `make EXE=<name>
# CXX=<compiler>` in the project folder leaves <name> there, and `<name> bench` ends with
# the node count and the speed they read.
#
#   makefile_test.sh SOURCE_DIR WORK_DIR CXX
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/copy_project.sh"
copy_project "$1" "$2"
project="$2/quorvik"

make -C "$project" EXE=quorvik-dev CXX="$3" >"$2/build.log" 2>&1 || {
  tail -n 30 "$2/build.log" >&2
  echo "make failed" >&2
  exit 1
}
out="$("$project/quorvik-dev" bench)"
tail="$(printf '%s\n' "$out" | tail -n 4)"
# The framework reads the last lines that name nodes and nps, blanks and colons aside.
nodes="$(printf '%s\n' "$tail" | sed -n 's/^Nodes *: *\([0-9][0-9]*\)$/\1/p')"
nps="$(printf '%s\n' "$tail" | sed -n 's/^NPS *: *\([0-9][0-9]*\)$/\1/p')"
if [ "$nodes" != "229858" ] || [ -z "$nps" ]; then
  echo "bench did not end with the signature and a speed:" >&2
  printf '%s\n' "$tail" >&2
  exit 1
fi
rm -rf "$2"
echo "make EXE=quorvik-dev CXX=$3 built the engine; bench: $nodes nodes, $nps nps"
