#!/usr/bin/env bash
# Cross-builds the engine for 64-bit Windows with Debian's mingw-w64 compiler:
# build-windows/quorvik.exe, linked statically (it needs only KERNEL32 and msvcrt) and
# built for x86-64-v2 processors. With --tests the tree also gets the test program, with
# GoogleTest compiled from Debian's sources; ctest in build-windows runs it under wine.
#   scripts/build-windows.sh [--tests]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/lib.sh"

packages=(cmake make git g++-mingw-w64-x86-64-posix)
if [ "${1:-}" = "--tests" ]; then
  packages+=(googletest wine wine64 tmux)
fi
require_packages "${packages[@]}"

cross_build "$root/build-windows" "$root/cmake/mingw-w64-x86_64.cmake" "${1:-}"
echo "build-windows: $root/build-windows/quorvik.exe" >&2
