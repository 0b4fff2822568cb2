#!/usr/bin/env bash
# scripts/make-network.sh as a user meets it before any work: --help prints the help and
# succeeds, and every bad value is named, with exit status 2, before anything is built,
# installed or written.
#
#   make_network_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
script="$1/scripts/make-network.sh"
tmp="$2"
rm -rf "$tmp"
mkdir -p "$tmp"
work="$tmp/work"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

help="$("$script" --help)" || fail "--help exited $?"
case "$help" in *"set -euo"* | *'root="'*) fail "--help prints the script's code" ;; esac
[[ "$help" == *"--match-games"*"--help"* ]] || fail "--help does not print the options"

# Broken networks: one cut short, one of the right size with another magic.
network="$1/src/nnue/quorvik.nnue"
head -c 1000 "$network" >"$tmp/short.nnue"
{ printf 'XVNN'; tail -c +5 "$network"; } >"$tmp/magic.nnue"
mkfifo "$tmp/fifo.nnue"

# Network records: one from another commit that no clone has, one with a stray option.
record="$1/tests/scripts/remake-record.txt"
sed 's/^source .*/source 0000000000000000000000000000000000000000/' "$record" >"$tmp/lost-source.txt"
sed 's/^train .*/train --epochs 1 --out elsewhere.nnue/' "$record" >"$tmp/stray-option.txt"
# Records whose data-sources line does not give one known commit to each data manifest.
sed 's/^data-sources \([0-9a-f]*\) .*/data-sources \1/' "$record" >"$tmp/one-source.txt"
sed 's/^data-sources \([0-9a-f]*\) .*/data-sources \1 1111111111111111111111111111111111111111/' "$record" \
  >"$tmp/lost-data-source.txt"
sed 's/^data-sources \([0-9a-f]*\) .*/data-sources \1 main/' "$record" >"$tmp/named-source.txt"

# Arguments | a text the message must hold.
cases=(
  "--evalfile $tmp/missing.nnue --style NNUE|missing.nnue"
  "--evalfile $tmp/short.nnue --style NNUE|short.nnue"
  "--evalfile $tmp/magic.nnue --style NNUE|magic.nnue"
  "--evalfile $tmp/fifo.nnue --style NNUE|fifo.nnue"
  "--evalfile $network|--style NNUE"
  "--style Bogus|Bogus"
  "--match-games abc|--match-games abc"
  "--shards -1|--shards -1"
  "--workers 0|--workers 0"
  "--nodes 5e3|--nodes 5e3"
  "--nodes 100 --soft-nodes 100|two budgets"
  "--seed 1.5|--seed 1.5"
  "--epochs|--epochs needs a value"
  "--score-weight 2|--score-weight 2"
  "--lr-drop x|--lr-drop x"
  "--from nowhere|nowhere"
  "--manifest $tmp/short.nnue|short.nnue"
  "--wrap no-such-allocator-command|no-such-allocator-command"
  "--work $1/inside|inside the project"
  "--chunks 3|unknown option --chunks"
  "--remake $tmp/missing.txt|missing.txt"
  "--remake $network|not a network record"
  "--remake $record --epochs 3|--epochs: --remake takes"
  "--remake $tmp/lost-source.txt|not in this clone"
  "--remake $tmp/stray-option.txt|--out, not a training option"
  "--remake $tmp/one-source.txt|names 1 commits for its 2 data manifests"
  "--remake $tmp/lost-data-source.txt|data source commit 1111111111111111111111111111111111111111 is not in this clone"
  "--remake $tmp/named-source.txt|data-sources main: not a commit"
)
for c in "${cases[@]}"; do
  args="${c%%|*}" want="${c#*|}"
  status=0
  # shellcheck disable=SC2086 # the arguments are words on purpose
  out="$("$script" --work "$work" $args 2>&1)" || status=$?
  [ "$status" = 2 ] || fail "$args: exit status $status, not 2"
  [[ "$out" == *"$want"* ]] || fail "$args: the message does not name '$want': $out"
done
[ ! -e "$work" ] || fail "a refused run made $work"
[ ! -e "$1/inside" ] || fail "a refused run made a folder inside the project"

[ "$failed" = 0 ] && rm -rf "$tmp"
[ "$failed" = 0 ] && echo "make-network.sh: help and every bad value refused before any work"
exit "$failed"
