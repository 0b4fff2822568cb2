#!/usr/bin/env bash
# Builds Quorvik for the browser with Debian's emscripten: build-web/quorvik.js and
# build-web/quorvik.wasm (SIMD128, the network built in, no tablebases), the threaded
# engine beside them (quorvik-mt.js, .wasm and .worker.js, built in build-web-mt), and the page
# around them in build-web/site, a static folder for any web server: web/'s own files,
# the board and move libraries installed from web/package-lock.json, and the engine.
#   scripts/build-web.sh [--engine]     --engine: the engine alone, without the page
# QUORVIK_WEB_TREE names another build folder (the release script builds in a fresh one).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/lib.sh"

require_packages cmake make emscripten nodejs
command -v npm >/dev/null || require_packages npm
web_node_env

tree="${QUORVIK_WEB_TREE:-$root/build-web}"
# The threaded engine is a build of its own, since every object differs (shared memory).
for threads in OFF ON; do
  dir="$tree"
  [ "$threads" = ON ] && dir="$tree-mt"
  cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/wasm32-emscripten.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DQUORVIK_WEB_THREADS="$threads"
  cmake --build "$dir" --target quorvik -j "$(job_count)"
done
cp "$tree-mt/quorvik-mt.js" "$tree-mt/quorvik-mt.wasm" "$tree-mt/quorvik-mt.worker.js" "$tree/"
echo "build-web: $tree/quorvik.js, $tree/quorvik.wasm; threaded: $tree/quorvik-mt.js, .wasm, .worker.js" >&2
[ "${1:-}" = "--engine" ] && exit 0

# The libraries exactly as the lockfile pins them; only the files the page loads are
# copied, with their licences.
(cd "$root/web" && npm ci --no-audit --no-fund --loglevel=error >&2)
site="$tree/site"
rm -rf "$site"
mkdir -p "$site/lib/cm-chessboard" "$site/lib/chess.js"
cp "$root/web/index.html" "$root/web/style.css" "$root/web/"*.js "$site/"
cp "$tree/quorvik.js" "$tree/quorvik.wasm" "$tree/quorvik-mt.js" "$tree/quorvik-mt.wasm" "$tree/quorvik-mt.worker.js" "$site/"
modules="$root/web/node_modules"
cp -r "$modules/cm-chessboard/src" "$modules/cm-chessboard/assets" "$modules/cm-chessboard/LICENSE" "$site/lib/cm-chessboard/"
find "$site/lib/cm-chessboard/assets" \( -name '*.scss' -o -name '*.map' \) -delete
cp "$modules/chess.js/dist/esm/chess.js" "$modules/chess.js/LICENSE" "$site/lib/chess.js/"
echo "build-web: $site" >&2
