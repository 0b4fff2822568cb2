#!/usr/bin/env bash
# Runs a Windows program of the build under wine, with the prefix the test set-up chose:
#   wine_run.sh [--console] program.exe [arguments]   run it, exit with its status
#   wine_run.sh --prefix-only                          only create the prefix
# --console runs it inside a detached tmux session, which gives wine a console, and tells
# the program so in QUORVIK_CONSOLE_EXPECTED.
set -euo pipefail
export WINEDEBUG="${WINEDEBUG:--all}"
: "${WINEPREFIX:?WINEPREFIX names the prefix}"
export WINEPREFIX

if [ "${1:-}" = "--prefix-only" ]; then
  # wineboot creates the prefix and returns once it is ready; its chatter is not ours.
  # Without the .NET and HTML engines it would offer to download them.
  WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot --init >/dev/null 2>&1
  exit 0
fi

if [ "${1:-}" != "--console" ]; then
  exec wine "$@"
fi
shift
out="$(mktemp -d)"
trap 'tmux -L "quorvik-$$" kill-server 2>/dev/null || true; rm -rf "$out"' EXIT
cmd="$(printf '%q ' env QUORVIK_CONSOLE_EXPECTED=1 wine "$@")"
tmux -L "quorvik-$$" new-session -d -x 200 -y 50 "$cmd >'$out/log' 2>&1; echo \$? >'$out/status'"
while [ ! -f "$out/status" ]; do sleep 0.2; done
cat "$out/log"
exit "$(cat "$out/status")"
