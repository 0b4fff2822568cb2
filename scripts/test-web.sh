#!/usr/bin/env bash
# The browser build's tests: both WebAssembly engines, the single-threaded and the threaded
# one, under Node (the perft suite, and the bench signatures of both evaluation styles,
# which must be the native build's, and stop, isready and quit during a search), the
# page's own chess rules under Node's test runner, and the page in headless Chromium
# driven by Selenium (tests/web/test_page.py), with its screenshots kept in
# build-web/screenshots. Compares with the native engine NATIVE (default build/quorvik)
# when it exists, with the signature README states otherwise.
#   scripts/test-web.sh [NATIVE]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/lib.sh"

require_packages chromium chromium-driver python3-selenium
"$root/scripts/build-web.sh"
web_node_env

native="${1:-$root/build/quorvik}"
failed=0

# The Nodes line of a bench run; with NNUE, the short bench of the network style.
bench_nodes() {
  if [ "$2" = nnue ]; then
    printf 'setoption name Style value NNUE\nbench 6\nquit\n' | "${@:3}" | sed -n 's/^Nodes *: *//p'
  else
    "${@:3}" bench | sed -n 's/^Nodes *: *//p'
  fi
}

check() {
  if [ "$2" = "$3" ]; then
    echo "web: $1: $2"
  else
    echo "web: $1: FAILED, $2 where $3 was expected" >&2
    failed=1
  fi
}

readme_bench="$(tr '\n' ' ' < "$root/README.md" | grep -oE 'bench signature +\([0-9]+ nodes' | grep -oE '[0-9]+' | head -n 1)"
want_pesto="$readme_bench"
want_nnue=""
if [ -x "$native" ]; then
  want_pesto="$(bench_nodes x pesto "$native")"
  want_nnue="$(bench_nodes x nnue "$native")"
else
  echo "web: no native engine at $native to compare the NNUE bench with" >&2
  failed=1
fi

# The single-threaded engine and the threaded one, each in turn.
for build in quorvik quorvik-mt; do
  wasm="$root/build-web/$build.js"
  check "$build: bench (pesto)" "$(bench_nodes x pesto "${WASM_NODE[@]}" "$wasm")" "$want_pesto"
  [ -n "$want_nnue" ] && check "$build: bench (nnue)" "$(bench_nodes x nnue "${WASM_NODE[@]}" "$wasm")" "$want_nnue"
  perft="$("${WASM_NODE[@]}" "$wasm" perfttest | tail -n 1)"
  case "$perft" in
    *" passed") total="${perft%% *}"; check "$build: perfttest" "$perft" "${total#*/}/${total#*/} passed" ;;
    *) check "$build: perfttest" "$perft" "all passed" ;;
  esac

  # isready and stop reach a running search, and quit ends the engine while its input stays
  # open, as a GUI's does: the timeout ends an engine that waits on. The threaded engine
  # searches with two threads here, so that the helpers' end is part of the stop.
  threads=1
  [ "$build" = quorvik-mt ] && threads=2
  session="$( (printf 'uci\nsetoption name Threads value %s\ngo infinite\n' "$threads"; sleep 1; printf 'isready\nstop\n'; sleep 0.5; printf 'quit\n'; sleep 4) |
    timeout 3 "${WASM_NODE[@]}" "$wasm" 2>&1 | grep -E '^(uciok|readyok|bestmove)' | cut -d' ' -f1 | tr '\n' ' ' || true)"
  check "$build: stop, isready and quit during a search" "$session" "uciok readyok bestmove "
  # An input far larger than the engine's queue, all at once, with an answer to each line:
  # the engine reads while the answers go out, and none is lost.
  answers="$( (yes isready | head -n 20000; printf 'quit\n') | timeout 60 "${WASM_NODE[@]}" "$wasm" 2>&1 | grep -c '^readyok$' || true)"
  check "$build: 20000 isready at once" "$answers readyok" "20000 readyok"
  status="$( (printf 'quit\n'; sleep 4) | (timeout 3 "${WASM_NODE[@]}" "$wasm" >/dev/null 2>&1; echo $?) )"
  check "$build: quit with the input still open" "exit status $status" "exit status 0"
done

# A sandboxed Chromium runs as root only without its sandbox; the tests pass the flag
# themselves. Debian's Python has the Selenium bindings even where another python3 is first
# on the path.
python=python3
if ! python3 -c 'import selenium' 2>/dev/null; then
  python="$(dpkg -L python3-minimal | grep -m1 '/bin/python3$')"
fi
QUORVIK_SITE="$root/build-web/site" node --test "$root/tests/web/rules.test.mjs" || failed=1
QUORVIK_SITE="$root/build-web/site" QUORVIK_SHOTS="$root/build-web/screenshots" \
  "$python" "$root/tests/web/test_page.py" || failed=1
echo "web: screenshots in $root/build-web/screenshots" >&2
exit "$failed"
