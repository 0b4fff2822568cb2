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
targets=(quorvik)
config=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release)
if [ "${1:-}" = "--tests" ]; then
  packages+=(googletest wine wine64 tmux)
  targets+=(quorvik_tests)
fi
require_packages "${packages[@]}"

if [ "${1:-}" = "--tests" ]; then
  gtest_dir="$(gtest_source_dir)"
  config+=(-DQUORVIK_TESTS=ON -DQUORVIK_GTEST_SOURCE_DIR="$gtest_dir")
else
  config+=(-DQUORVIK_TESTS=OFF)
fi

cmake -S "$root" -B "$root/build-windows" "${config[@]}"
cmake --build "$root/build-windows" --target "${targets[@]}" -j "$(job_count)"
echo "build-windows: $root/build-windows/quorvik.exe" >&2
