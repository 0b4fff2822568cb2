#!/usr/bin/env bash
# scripts/make-network.sh --remake from a small record whose data and network an older
# commit's tools made: the remake must build that commit's tree, play the same games with
# its network and train the same network, byte for byte; and a record whose checksum the
# new network does not have must fail, not pass.
#
#   make_network_remake_test.sh SOURCE_DIR
set -euo pipefail
script="$1/scripts/make-network.sh"
record="$1/tests/scripts/remake-record.txt"
source_commit="$(awk '$1 == "source" { print $2; exit }' "$record")"
if ! git -C "$1" cat-file -e "$source_commit^{commit}" 2>/dev/null; then
  echo "SKIP: the record's source commit is not in this clone (a shallow one)"
  exit 77
fi
# The script keeps its work outside the project, so the test does too; kept on a failure.
work="$(mktemp -d "${TMPDIR:-/tmp}/quorvik-remake.XXXXXX")"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

status=0
out="$("$script" --remake "$record" --work "$work/remake" --workers 2 2>&1)" || status=$?
[ "$status" = 0 ] || fail "the remake exited $status: $out"
[[ "$out" == *"is the network 7e6b99db of the record"* ]] || fail "the remake does not confirm the checksum: $out"

sed 's/^network 7e6b99db$/network 7e6b99dc/' "$record" >"$work/wrong-record.txt"
status=0
out="$("$script" --remake "$work/wrong-record.txt" --work "$work/remake" --workers 2 2>&1)" || status=$?
[ "$status" = 1 ] || fail "a remake that misses the record's checksum exited $status, not 1"
[[ "$out" == *"checksum is 7e6b99db, not the record's 7e6b99dc"* ]] || fail "the mismatch is not named: $out"

if [ "$failed" = 0 ]; then rm -rf "$work"; else echo "the work is kept in $work" >&2; fi
[ "$failed" = 0 ] && echo "make-network.sh --remake: the record's network made again, a wrong checksum refused"
exit "$failed"
