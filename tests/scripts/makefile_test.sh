#!/usr/bin/env bash
# The build as distributed test frameworks (OpenBench) run it: `make EXE=<name>
# CXX=<compiler> EVALFILE=<network>` in the project folder leaves <name> there, built with
# that network, and `<name> bench` ends with the node count and the speed they read. A
# network file that is not there stops the build.
#
#   makefile_test.sh SOURCE_DIR WORK_DIR CXX ENGINE
# ENGINE is the engine of the source tree's own build, whose network the copy gets.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/copy_project.sh"
copy_project "$1" "$2"
project="$2/quorvik"

if make -C "$project" EXE=quorvik-missing CXX="$3" EVALFILE="$2/no-such.nnue" >"$2/missing.log" 2>&1; then
  echo "make built an engine with a network file that does not exist" >&2
  exit 1
fi
cp "$project/src/nnue/quorvik.nnue" "$2/network-under-test.nnue"
make -C "$project" EXE=quorvik-dev CXX="$3" EVALFILE="$2/network-under-test.nnue" >"$2/build.log" 2>&1 || {
  tail -n 30 "$2/build.log" >&2
  echo "make failed" >&2
  exit 1
}
out="$("$project/quorvik-dev" bench)"
tail="$(printf '%s\n' "$out" | tail -n 4)"
# The framework reads the last lines that name nodes and nps, blanks and colons aside.
nodes="$(printf '%s\n' "$tail" | sed -n 's/^Nodes *: *\([0-9][0-9]*\)$/\1/p')"
nps="$(printf '%s\n' "$tail" | sed -n 's/^NPS *: *\([0-9][0-9]*\)$/\1/p')"
if [ "$nodes" != "356912" ] || [ -z "$nps" ]; then
  echo "bench did not end with the signature and a speed:" >&2
  printf '%s\n' "$tail" >&2
  exit 1
fi
# The network named is the one built in: the learned evaluation's bench is the tree's own.
nnue_nodes() { printf 'setoption name Style value NNUE\nbench 5\n' | "$1" | grep '^Nodes'; }
if [ "$(nnue_nodes "$project/quorvik-dev")" != "$(nnue_nodes "$4")" ]; then
  echo "the network built in is not the one named: $(nnue_nodes "$project/quorvik-dev") against $(nnue_nodes "$4")" >&2
  exit 1
fi
rm -rf "$2"
echo "make EXE=quorvik-dev CXX=$3 EVALFILE=... built the engine; bench: $nodes nodes, $nps nps"
