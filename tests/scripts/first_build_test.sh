#!/usr/bin/env bash
# The first `... | scripts/run.sh` of a fresh clone builds everything, the profile-guided
# training included, and still hands every piped command to the engine: nothing in the
# build may read the caller's standard input.
#
#   first_build_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/copy_project.sh"
copy_project "$1" "$2"
project="$2/quorvik"

out="$(printf 'uci\nisready\nquit\n' | "$project/scripts/run.sh" 2>"$2/build.log")" || {
  tail -n 30 "$2/build.log" >&2
  echo "scripts/run.sh failed" >&2
  exit 1
}
# Standard output is the engine's alone: the build talks on standard error.
first="$(printf '%s\n' "$out" | head -n 1)"
last_two="$(printf '%s\n' "$out" | tail -n 2 | tr '\n' ' ')"
if [ "$first" != "id name Quorvik" ] || [ "$last_two" != "uciok readyok " ]; then
  echo "the engine did not answer the piped commands; its output was:" >&2
  printf '%s\n' "$out" >&2
  exit 1
fi
if [ ! -x "$project/build/quorvik" ]; then
  echo "no engine was built" >&2
  exit 1
fi
rm -rf "$2"
echo "first build through scripts/run.sh answered uci and isready"
