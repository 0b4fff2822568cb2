#!/usr/bin/env bash
# An engine behind a slow link, for clock tests: runs ENGINE and passes the interface's
# lines to it and its lines back, but holds every bestmove back MS milliseconds (default
# 150), as some GUIs lose that much per move. A tournament manager that starts this script
# as the engine charges the delay to the engine's clock. For development only.
#
#   bench/lag.sh ENGINE [MS]
set -euo pipefail

engine="${1:?usage: bench/lag.sh ENGINE [MS]}"
lag_ms="${2:-150}"
delay="$(awk -v ms="$lag_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"

coproc ENGINE_PROC { exec "$engine"; }
# Copies of the coprocess's descriptors: bash closes its own when the engine exits.
exec {to_engine}>&"${ENGINE_PROC[1]}" {from_engine}<&"${ENGINE_PROC[0]}"
# A background command reads nothing unless its input is named: bash gives it /dev/null.
cat <&0 >&"$to_engine" &
# Only the copy keeps the engine's input open: when the interface's input ends, so does its.
eval "exec ${to_engine}>&- ${ENGINE_PROC[1]}>&-"
while IFS= read -r line <&"$from_engine"; do
  case "$line" in
    bestmove*) sleep "$delay" ;;
  esac
  printf '%s\n' "$line"
done
