#!/usr/bin/env bash
# The Windows engine under wine, fed through a Unix pipe, as a shell or a GUI running on
# the host feeds it. Wine cannot peek into such a pipe, so the engine cannot ask whether a
# line waits; a search must still end on stop, quit and the end of input, and never block.
#   unix_pipe_test.sh quorvik.exe
set -uo pipefail
exe="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Bash closes a coprocess's descriptors and unsets its variables as soon as it reaps it,
# which can happen before its last lines are read; so the test works on copies of them.
start() {
  coproc ENGINE { "$here/wine_run.sh" "$exe" 2>"$errors"; }
  engine_pid="$ENGINE_PID"
  exec {engine_out}<&"${ENGINE[0]}" {engine_in}>&"${ENGINE[1]}"
}
# Closes the test's side of the engine's input, both the copy and bash's own.
close_input() {
  local own="${ENGINE[1]:-}"
  exec {engine_in}>&-
  [[ -n "$own" ]] && exec {own}>&-
  return 0
}
send() { printf '%s\n' "$1" >&"$engine_in"; }
fail() {
  echo "FAILED: $1" >&2
  [[ -s "$errors" ]] && { echo "the engine's error output:" >&2; cat "$errors" >&2; }
  exit 1
}
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT

# Reads until a line begins with $1; a line beginning with $2 first is a failure.
expect() {
  local line
  while IFS= read -r -t 60 line <&"$engine_out"; do
    line="${line%$'\r'}"
    [[ "$line" == "$1"* ]] && return 0
    [[ -n "${2:-}" && "$line" == "$2"* ]] && fail "'$line' before '$1'"
  done
  fail "no line beginning with '$1'"
}

start
send "go infinite"
expect "info depth 3 "
send "isready"
expect "readyok" "bestmove"
send "stop"
expect "bestmove "
send "go movetime 200"
expect "bestmove "
send "go infinite"
expect "info depth 3 "
send "quit"
expect "bestmove "
wait "$engine_pid" || fail "exit status $? after quit"
close_input
exec {engine_out}<&-

start
send "go infinite"
expect "info depth 3 "
close_input
expect "bestmove "
wait "$engine_pid" || fail "exit status $? at end of input"
echo "Unix pipe: stop, isready, quit and end of input all reach a running search"
