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
if [ "${1:-}" = "--tests" ]; then
  packages+=(googletest qemu-user)
fi
require_packages "${packages[@]}"

cross_build "$root/build-arm64" "$root/cmake/aarch64-linux-gnu.cmake" "${1:-}"
echo "build-arm64: $root/build-arm64/quorvik" >&2
