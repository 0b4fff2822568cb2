#!/usr/bin/env bash
# The Windows engine under wine, fed through a Unix pipe, as a shell or a GUI running on
# the host feeds it. Wine cannot peek into such a pipe, so the engine cannot ask whether a
# line waits; a search must still end on stop, quit and the end of input, and never block.
#   unix_pipe_test.sh quorvik.exe
set -uo pipefail
exe="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

start() { coproc ENGINE { "$here/wine_run.sh" "$exe" 2>/dev/null; }; }
send() { printf '%s\n' "$1" >&"${ENGINE[1]}"; }
fail() { echo "FAILED: $1" >&2; exit 1; }

# Reads until a line begins with $1; a line beginning with $2 first is a failure.
expect() {
  local line
  while IFS= read -r -t 60 line <&"${ENGINE[0]}"; do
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
wait "$ENGINE_PID" || fail "exit status $? after quit"

start
send "go infinite"
expect "info depth 3 "
fd="${ENGINE[1]}"
exec {fd}>&-
expect "bestmove "
wait "$ENGINE_PID" || fail "exit status $? at end of input"
echo "Unix pipe: stop, isready, quit and end of input all reach a running search"
