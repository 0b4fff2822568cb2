#!/usr/bin/env bash
# Cross-builds the engine for 64-bit ARM Linux (AArch64) with Debian's cross compiler:
# build-arm64/quorvik, linked statically (it runs on any ARM64 Linux, Android's included)
# and built for armv8-a, the baseline of every ARM64 processor. With --tests the tree also
# gets the test program, with GoogleTest compiled from Debian's sources; ctest in
# build-arm64 runs it under qemu-user.
#   scripts/build-arm64.sh [--tests]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/lib.sh"

packages=(cmake make git g++-aarch64-linux-gnu)
targets=(quorvik)
config=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=Release)
if [ "${1:-}" = "--tests" ]; then
  packages+=(googletest qemu-user)
  targets+=(quorvik_tests)
fi
require_packages "${packages[@]}"

if [ "${1:-}" = "--tests" ]; then
  gtest_dir="$(gtest_source_dir)"
  config+=(-DQUORVIK_TESTS=ON -DQUORVIK_GTEST_SOURCE_DIR="$gtest_dir")
else
  config+=(-DQUORVIK_TESTS=OFF)
fi

cmake -S "$root" -B "$root/build-arm64" "${config[@]}"
cmake --build "$root/build-arm64" --target "${targets[@]}" -j "$(job_count)"
echo "build-arm64: $root/build-arm64/quorvik" >&2
